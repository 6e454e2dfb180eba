#pragma once
// The renderer's shaders, GLSL ES 3.00 (OpenGL ES 3 and WebGL2 alike).

namespace engine::shaders {

// The lit look: hemisphere ambient, wrapped diffuse from the sun, a soft rim toward the edges
// of shapes and distance fog into the sky's horizon colour.
inline constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uTextureST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uTextureST.xy + uTextureST.zw;
  gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform float uUnlit;
uniform float uRim;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uRimColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec4 base = uColor * texture(uTexture, vUv);
  vec3 color = base.rgb;
  if (uUnlit < 0.5) {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    float up = n.y * 0.5 + 0.5;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, up);
    float wrapped = clamp((dot(n, uLightDirection) + 0.25) / 1.25, 0.0, 1.0);
    vec3 lit = base.rgb * (ambient + uLightColor * wrapped * 0.5);
    float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0) * uRim;
    color = lit + uRimColor * rim;
    float fog = clamp((distance(vWorld, uCameraPosition) - uFogRange.x) /
                      max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    color = mix(color, uFogColor, fog);
  }
  fragColor = vec4(color, base.a);
}
)";

// The sky: a vertical gradient by the direction of each pixel's view ray, so the horizon stays
// where the fog goes.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
out vec4 fragColor;
void main() {
  vec4 nearP = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 farP = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 ray = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
  float t = smoothstep(-0.02, 0.55, ray.y);
  fragColor = vec4(mix(uSkyBottom, uSkyTop, t), 1.0);
}
)";

// Textured, vertex-coloured quads: canvas, text, sprites, particles, shadows. A quad with a
// softness (particles) fades out where what lies behind it comes within that many world units
// along the view: from a copy of the scene's depth (uSoftMode 1) or, where there is none, from
// the ground plane (uSoftMode 2). Every other quad has a softness of 0 and draws as it is.
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSoft;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out float vSoft;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vSoft = aSoft;
  vWorld = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vSoft;
in highp vec3 vWorld;
uniform sampler2D uTexture;
uniform float uLodBias;
uniform highp sampler2D uSceneDepth;
uniform int uSoftMode;
uniform highp vec2 uViewport;
uniform highp vec2 uClip;
uniform highp vec3 uEye;
uniform highp vec3 uForward;
uniform highp float uGround;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv, uLodBias) * vColor;
  if (vSoft > 0.0 && uSoftMode != 0) {
    highp vec3 ray = vWorld - uEye;
    highp float room = 1.0e6;
    if (uSoftMode == 1) {
      highp float z = texture(uSceneDepth, gl_FragCoord.xy / uViewport).r * 2.0 - 1.0;
      highp float scene = 2.0 * uClip.x * uClip.y / (uClip.y + uClip.x - z * (uClip.y - uClip.x));
      room = scene - dot(ray, uForward);
    } else if (ray.y < 0.0) {
      room = (vWorld.y - uGround) / -ray.y * dot(ray, uForward);
    }
    fragColor.a *= clamp(room / vSoft, 0.0, 1.0);
  }
}
)";

}  // namespace engine::shaders
