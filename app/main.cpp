// The game's executable: reads the command line and the data files, sets up the runtime and the
// outside services, picks a platform driver and plays from the boot scene.

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <locale>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/attempts.h"
#include "app/autoplay.h"
#include "app/director.h"
#include "app/haptics.h"
#include "app/line_file.h"
#include "app/options.h"
#include "app/outputs.h"
#include "app/random_input.h"
#include "app/recorder.h"
#include "app/replay.h"
#include "app/report_output.h"
#include "app/run_data.h"
#include "app/signal_name.h"
#include "app/trace.h"
#include "content/data.h"
#include "content/scenes.h"
#include "content/screens/screens.h"
#include "engine/core/culture.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/headless/headless.h"
#include "engine/services/services.h"
#include "game/debug/debug_option.h"
#include "game/flow/game_main.h"

#if defined(__EMSCRIPTEN__) && defined(GAME_WITH_WEB)
#include <emscripten.h>

#include "engine/platform/web/web.h"
#define GAME_HAS_WEB 1
#endif
#ifndef GAME_HAS_WEB
#include "app/lab.h"
#include "app/report_merge.h"
#endif
#if defined(GAME_WITH_SOUND)
#include "engine/audio/audio_system.h"
#endif
#if defined(GAME_HAS_WEB) && defined(GAME_WITH_SOUND)
#include "engine/audio/openal_backend.h"
#endif
#if defined(GAME_WITH_DESKTOP)
#include "engine/platform/desktop/desktop_module.h"
#define GAME_HAS_DESKTOP 1
#endif

namespace {

#ifdef GAME_HAS_WEB
EM_JS(int, js_decimal_mark, (), { return (1.5).toLocaleString().indexOf(',') >= 0 ? 44 : 46; });
#endif

// The decimal mark of the device's language, for the numbers people read and type (the debug
// panel); '.' where it cannot be told. The C library's own locale is left as it is.
char DeviceDecimalMark() {
#ifdef GAME_HAS_WEB
  return static_cast<char>(js_decimal_mark());
#else
  try {
    return std::use_facet<std::numpunct<char> >(std::locale("")).decimal_point();
  } catch (const std::exception&) {
    return '.';  // a language the system does not have
  }
#endif
}

// The signal that asked the run to end (SIGINT, SIGTERM, SIGHUP), or 0.
volatile std::sig_atomic_t g_stopSignal = 0;

// The first signal ends the run at its next frame as at its last one. A second signal, of any of
// the three kinds, ends the process at once, for a run that does not get as far as its next
// frame (one blocked writing to a pipe nothing reads), once the trace and the recording have
// written out the lines they hold.
#ifndef GAME_HAS_WEB
extern "C" void OnStopSignal(int sig) {
  if (g_stopSignal == 0) {
    g_stopSignal = sig;
    return;
  }
  app::LineFile::FlushAllFromSignal(/*wait=*/false);
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered as the handler returns
}

void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}
#endif

// A headless run's heap in one huge page. Its start builds the scenes in some 1.6 MB of heap, and
// each 4 KB page of it was a fault of its own the first time it was written: 400 of a headless
// start's 525, on a machine where a fault costs microseconds. Before anything is allocated, the
// break is moved on to a page short of a 2 MB boundary (address space only: nothing there is
// ever touched), the heap's first growth asked to be 2 MB (its later ones too: a growth is still
// only address space until written), and the 2 MB after the page the heap begins in are asked for
// as a huge page, filled at once on its first write. Only headless runs: asking for the growth
// fixes the allocator's threshold for mapping large blocks apart, which a window, whose driver
// allocates and frees tens of megabytes as it starts, relies on to reuse them. Nor under a limit
// of address space or data: the skipped stretch (up to 2 MB, as the system placed the heap) would
// count against it, and a run would fit under a limit or not by chance. Where the system has no
// huge page to give, or the allocator was already in use (a preloaded library), the heap is as
// before. Only where memory lies changes, never what is allocated.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && defined(MADV_HUGEPAGE)
#if __GLIBC_PREREQ(2, 33)  // mallinfo2
#define GAME_HEAP_IN_HUGE_PAGE 1
#endif
#endif
#ifdef GAME_HEAP_IN_HUGE_PAGE
extern "C" void StartHeapInHugePage(int argc, char** argv, char**) {
  bool headless = false;
  for (int i = 1; i < argc && !headless; ++i) headless = std::strcmp(argv[i], "--headless") == 0;
  if (!headless || mallinfo2().arena != 0) return;
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return;
  }
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t end = reinterpret_cast<uintptr_t>(::sbrk(0));
  const uintptr_t huge = (end + page + kHuge - 1) & ~(kHuge - 1);
  if (::sbrk(static_cast<intptr_t>(huge - page - end)) == reinterpret_cast<void*>(-1)) return;
  mallopt(M_TOP_PAD, static_cast<int>(kHuge));
  void* volatile first = std::malloc(1);  // the heap's first page and growth
  std::free(first);
  if (reinterpret_cast<uintptr_t>(::sbrk(0)) >= huge + kHuge) {
    ::madvise(reinterpret_cast<void*>(huge), kHuge, MADV_HUGEPAGE);
  }
}
// Before every other initializer, the C++ library's included.
__attribute__((section(".preinit_array"),
               used)) void (*const g_startHeap)(int, char**, char**) = StartHeapInHugePage;
#endif

// Address space kept back for the end of a run that ran out: given up when an allocation fails,
// so that the summary, the report, the journal and the trace's last line can still be written.
// Mapped apart from the heap, so that the heap figures of the report do not count it; never
// touched, so that it is not resident either.
#ifndef GAME_HAS_WEB
constexpr size_t kReserveBytes = 4u << 20;
#endif
void* g_reserve = nullptr;

bool KeepReserve() {
#ifndef GAME_HAS_WEB
  g_reserve =
      ::mmap(nullptr, kReserveBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (g_reserve == MAP_FAILED) g_reserve = nullptr;
  return g_reserve != nullptr;
#else
  return true;  // the page's memory grows as needed
#endif
}

void GiveUpReserve() {
#ifndef GAME_HAS_WEB
  if (g_reserve) ::munmap(g_reserve, kReserveBytes);
#endif
  g_reserve = nullptr;
}

// Runs `step` (a scene's build, the frames). An allocation that fails in it ends the run as an
// error: the message, status 1, and `outOfMemory` set, so that the run then ends in order.
int UntilOutOfMemory(engine::Runtime& rt, bool& outOfMemory, const std::function<int()>& step) {
  if (outOfMemory) return 1;
  try {
    return step();
  } catch (const std::bad_alloc& e) {
    GiveUpReserve();
    outOfMemory = true;
    std::fprintf(stderr, "game: out of memory at frame %d (%s)\n", rt.time().frameCount, e.what());
    return 1;
  }
}

// An allocation that fails where nothing can catch it (a destructor, the teardown after a run
// that ran out) ends the program with a message and status 1 rather than an abort. Anything
// else that ends here is a fault of the program: it aborts as before, for its core.
[[noreturn]] void OnTerminate() {
  try {
    if (std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    std::fputs("game: out of memory\n", stderr);
    std::fflush(nullptr);
    std::_Exit(1);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game: an exception nothing caught: %s\n", e.what());
  } catch (...) {
    std::fputs("game: an exception nothing caught\n", stderr);
  }
  std::abort();
}

// What ended a run, for the trace's last line.
const char* EndReason(engine::Runtime& rt, const engine::RunOptions& run, int status,
                      bool playedOut) {
  if (g_stopSignal) return "signal";
  if (rt.quitRequested()) return "quit";
  if (status != 0) return "error";
  if (playedOut) return "attempts";  // the stand-in player's attempts are over
  if (!run.screenshotPath.empty()) return "screenshot";
  if (run.frames >= 0 && rt.time().frameCount >= run.frames) return "frames";
  return "closed";  // the window was closed
}

void ConfigureServices(const app::Options& o) {
  engine::ServiceSettings& s = engine::Services::Current().settings();
  for (const std::string& name : o.failServices) {
    if (name == "social") s.socialFails = true;
    if (name == "attribution") s.attributionFails = true;
    if (name == "analytics") s.analyticsFails = true;
  }
  if (const char* key = std::getenv("GAME_ATTRIBUTION_APP_KEY")) s.attributionAppKey = key;
}

// Plays the game's sounds on the sound device, or says why there is none.
void OpenSound(engine::Runtime& rt) {
#ifdef GAME_WITH_SOUND
  std::string why;
#ifdef GAME_HAS_DESKTOP
  const engine::DesktopModule* desktop = engine::DesktopModule::Load(&why);
  if (auto audio = desktop ? desktop->createSound(&why) : nullptr) {
#else
  if (auto audio = engine::CreateOpenALBackend(&why)) {
#endif
    rt.System<engine::AudioSystem>().SetBackend(std::move(audio));
  } else {
    engine::Log::Warning("No sound: " + why);
  }
#else
  (void)rt;
#endif
}

// nullptr with the message in `error` and the exit status in `status` when there is none.
std::unique_ptr<engine::Platform> ChoosePlatform(const app::Options& o, std::string& error,
                                                 int& status) {
  status = 2;
  if (o.headless) return std::make_unique<engine::HeadlessPlatform>();
#if defined(GAME_HAS_WEB)
  (void)error;
  return std::make_unique<engine::WebPlatform>();
#elif defined(GAME_HAS_DESKTOP)
  const engine::DesktopModule* desktop = engine::DesktopModule::Load(&error);
  if (!desktop) {
    error = "the window cannot be opened: " + error;
    status = 1;  // a broken installation, not a bad command line
    return nullptr;
  }
  return desktop->createPlatform(engine::DesktopSettings{});
#else
  error = "this build has no window; run with --headless";
  return nullptr;
#endif
}

// Paints the pictures of the first frame (content::PaintFirstFrameArt). On the desktop it runs
// on a thread of its own beside the window's opening, which takes longer; Wait() comes before
// anything else touches the pictures, the first frame's step. The browser has no threads here and
// paints them at once.
class FirstFrameArt {
 public:
  ~FirstFrameArt() { Wait(); }
  void Start() {
#ifdef GAME_HAS_WEB
    content::PaintFirstFrameArt();
#else
    painter_ = std::thread(content::PaintFirstFrameArt);
#endif
  }
  void Wait() {
#ifndef GAME_HAS_WEB
    if (painter_.joinable()) painter_.join();
#endif
  }

 private:
#ifndef GAME_HAS_WEB
  std::thread painter_;
#endif
};

// Storage for what the frames use. In the browser, Run hands the frame loop to the page and
// main's stack frame is unwound (its destructors run), so there it lives on the heap for the
// page's lifetime; elsewhere it is an ordinary local in `slot`.
template <typename T>
T& FrameStorage(std::optional<T>& slot) {
#ifdef GAME_HAS_WEB
  (void)slot;
  return *new T();
#else
  return slot.emplace();
#endif
}

// Ends the process once every output has been written and checked. What is left (the runtime's
// objects, the scenes, the caches of meshes and pictures, the window's module) is memory and
// handles that the system takes back at once: freeing it object by object would be a sixth of a
// short run. A build with AddressSanitizer returns the status instead, so that main's end tears
// everything down and the leak check still sees all of it freed.
int EndProcess(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "game: writing the standard output failed: %s\n", std::strerror(errno));
    if (status == 0) status = 1;
  }
#if !defined(__SANITIZE_ADDRESS__)
  ::_exit(status);
#endif
  return status;
}

}  // namespace

static int Play(int argc, char** argv) {
  if (!KeepReserve()) {
    // Not even the reserve could be had: too little memory for an exception to be thrown.
    std::fputs("game: out of memory before the first frame\n", stderr);
    return 1;
  }
  std::string error;
  std::optional<app::Options> parsed = app::ParseOptions(argc, argv, error);
  if (!parsed) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    return 2;
  }
  const app::Options& o = *parsed;
  if (o.help) {
    if (std::fputs(app::UsageText(), stdout) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "game: writing the help failed: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }

  // Everything from outside is read and checked before the first frame, and before any output
  // is opened.
#ifndef GAME_HAS_WEB
  if (!o.labWorker.empty() && !app::WorkerPlan::HasLink(error)) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    return 2;
  }
#endif
  app::RunData runData;
  if (!app::LoadRunData(o, runData, error)) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<app::Replay> replay;
  if (!o.replayPath.empty()) {
    try {
      replay = std::make_unique<app::Replay>(app::Replay::Load(o.replayPath));
    } catch (const std::bad_alloc&) {
      throw;  // no fault of the replay
    } catch (const std::exception& e) {
      std::fprintf(stderr, "game: %s\n", e.what());
      return 2;
    }
  }
  // A recording says which seed it was played with; the command line may say otherwise.
  const uint64_t seed = o.seed                       ? *o.seed
                        : (replay && replay->seed()) ? *replay->seed()
                        : o.headless                 ? 1ULL
                                                     : static_cast<uint64_t>(std::time(nullptr));
#ifndef GAME_HAS_WEB
  std::optional<app::AttemptReport> merged;
  if (!o.mergeReports.empty()) {
    merged = app::MergeReports(o.mergeReports, runData, !o.htmlReportPath.empty(), error);
    if (!merged) {
      std::fprintf(stderr, "game: %s\n", error.c_str());
      return 2;
    }
  }
  app::AttemptSetup setup;
  if (!app::SetUpAttempts(o, runData, seed, setup, error)) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    return 2;
  }
#endif
  // No output may write where the run reads or another output writes.
  if (std::string why = app::RolesOf(o).Problem(); !why.empty()) {
    std::fprintf(stderr, "game: %s\n", why.c_str());
    return 2;
  }
#ifndef GAME_HAS_WEB
  if (merged) return app::PublishReport(*merged, setup.outputs) ? 0 : 1;
  if (app::WantsWorkers(o)) {
    CatchStopSignals();
    return app::RunWorkers(o, runData, seed, &g_stopSignal);
  }
#endif

  int noPlatform = 0;
  std::unique_ptr<engine::Platform> platform = ChoosePlatform(o, error, noPlatform);
  if (!platform) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    return noPlatform;
  }

  std::optional<engine::Runtime> rtSlot;
  engine::Runtime& rt = FrameStorage(rtSlot);
  if (o.headless) engine::HeadlessPlatform::SetUpScreen(rt);
  engine::Random::InitState(seed);
  ConfigureServices(o);
  // Headless runs read and write numbers the same everywhere.
  if (!o.headless) engine::Culture::SetDecimalSeparator(DeviceDecimalMark());
#ifdef GAME_WITH_SOUND
  // Sound where there is a device; a headless run or a screenshot stays silent. The device is
  // opened once the first frame is on screen: opening it (in the browser, an audio context) takes
  // tens of milliseconds the first frame need not wait for, and the title makes no sound.
  const bool openSound = !o.headless && o.screenshotPath.empty();
#else
  const bool openSound = false;
#endif

  // A run that draws paints the first frame's pictures as it starts: in a window on a thread of
  // their own while the window opens, ready before the first frame is stepped.
  std::optional<FirstFrameArt> firstFrameArtSlot;
  FirstFrameArt& firstFrameArt = FrameStorage(firstFrameArtSlot);
  if (!o.headless) firstFrameArt.Start();
  content::RegisterScenes(rt);
  const std::string start = o.scene.empty() ? content::kBootScene : o.scene;
  if (!rt.HasScene(start)) {
    // The name as given, on one line whatever it holds.
    const std::string given =
        nlohmann::json(start).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string names;
    for (const std::string& n : rt.SceneNames()) names += (names.empty() ? "" : ", ") + n;
    std::fprintf(stderr, "game: --scene: there is no scene %s; the scenes are %s\n", given.c_str(),
                 names.c_str());
    return 2;
  }
  if ((o.autoplay || o.randomInput) && start != content::kBootScene &&
      start != content::kMainScene) {
    std::fprintf(stderr, "game: %s plays the game, and the scene '%s' has no play (%s or %s has)\n",
                 o.autoplay ? "--autoplay" : "--random-input", start.c_str(), content::kBootScene,
                 content::kMainScene);
    return 2;
  }

  std::optional<app::Trace> traceSlot;
  app::Trace& trace = FrameStorage(traceSlot);
  if (!o.tracePath.empty() && !trace.Open(o.tracePath)) {
    std::fprintf(stderr, "game: the trace file %s cannot be written: %s\n", o.tracePath.c_str(),
                 std::strerror(errno));
    return 2;
  }
  trace.Attach(rt);
#ifdef GAME_HAS_WEB
  // The page keeps the trace for tests and tools (window.gameTrace).
  trace.SetLineSink(engine::WebPlatform::PublishTraceLine);
#endif
  std::shared_ptr<app::PointerPlayer> player;
  if (o.autoplay) player = std::make_shared<app::Autoplay>();
  if (o.randomInput) player = std::make_shared<app::RandomInput>(seed);
  // Many attempts write the service journal out as they go and let go of what they wrote.
  auto journal = std::make_shared<app::JournalOutput>(o.sdkJournalPath);
  const bool streamJournal = o.attempts > 0;
  std::shared_ptr<app::AttemptPlan> plan;
#ifndef GAME_HAS_WEB
  plan = setup.plan;
#endif
  app::SeedEachAttempt(
      rt, seed,
      [&trace, player, streamJournal, journal](int index, uint64_t attemptSeed) {
        trace.Emit({{"event", "attempt"}, {"index", index}, {"seed", attemptSeed}});
        if (player) player->NumberNextAttempt(index);
        if (streamJournal) journal->Flush(engine::Services::Current().journal());
      },
      plan);
  std::optional<app::Recorder> recorderSlot;
  app::Recorder& recorder = FrameStorage(recorderSlot);
  if (!o.recordPath.empty()) {
#ifdef GAME_HAS_WEB
    // The page offers the recording for download (window.gameRecording).
    recorder.SetLineSink(engine::WebPlatform::PublishRecordingLine);
#else
    if (!recorder.Open(o.recordPath)) {
      std::fprintf(stderr, "game: the recording %s cannot be written: %s\n", o.recordPath.c_str(),
                   recorder.error().c_str());
      return 2;
    }
#endif
    recorder.Attach(rt, seed);
  }
  std::optional<app::Summary> summarySlot;
  app::Summary& summary = FrameStorage(summarySlot);
  if (o.summary) summary.Attach(rt);
  // --no-debug-button: each debug page hears it before it builds itself, on its first frame.
  if (!o.debugButton) {
    rt.AddSceneLoadedListener([&rt](const std::string&) {
      if (auto* page = rt.FindObjectOfType<game::DebugOption>()) page->HasMenuButton(false);
    });
  }
#ifdef GAME_HAS_WEB
  // A phone vibrates at a won fight, a beating and a broken wall, as the page allows (for the
  // page's lifetime, like the trace it writes to).
  (new app::Haptics())->Attach(engine::WebPlatform::Vibrate, trace);
#endif

#ifndef GAME_HAS_WEB
  CatchStopSignals();
#endif
  bool outOfMemory = false;
  UntilOutOfMemory(rt, outOfMemory, [&] {
    rt.LoadSceneNow(start);
    return 0;
  });

  engine::RunOptions run;
  run.frames = o.frames >= 0 ? o.frames : (o.headless ? app::kDefaultHeadlessFrames : -1);
  std::shared_ptr<app::AttemptRunner> attempts;
  auto playedOut = std::make_shared<bool>(false);
  if (player && o.headless && o.frames < 0 && o.attempts == 0) {
    // One whole attempt: up to the next attempt's title (at most ten minutes of game time).
    run.frames = app::AttemptRunner::kMaxAttemptFrames;
    run.afterFrame = [player, playedOut](engine::Runtime&, int) {
      return !(*playedOut = player->OnNextTitle());
    };
  }
#ifndef GAME_HAS_WEB
  // Many attempts are headless only: the browser build goes without them.
  if (player && o.attempts > 0) {
    app::AttemptRunner::RecordSink sink;
    if (setup.worker) {
      sink = [worker = setup.worker, heading = setup.heading](
                 const app::AttemptRecord& a, const std::vector<std::string>& causes) {
        app::AttemptReport of = heading;
        of.causes = causes;
        worker->Ended(a, of);
      };
    }
    attempts = std::make_shared<app::AttemptRunner>(setup.plan, setup.heading, std::move(sink));
    attempts->Attach(rt);
    attempts->Drive(run, o.frames, playedOut);
  }
#endif
  run.screenshotPath = o.screenshotPath;
  run.screenshotFrame = o.atFrame;
  std::string screenshotError;
  run.screenshotError = &screenshotError;
  run.stop = &g_stopSignal;
  app::Replay* liveReplay = replay.get();
  std::shared_ptr<app::ResultDirector> director;
  if (!o.forceResult.empty()) {
    app::ResultDirector::Result forced = app::ResultDirector::Result::None;
    app::ResultDirector::Parse(o.forceResult, forced);
    director = std::make_shared<app::ResultDirector>(forced);
  }
  // --debug-menu: the first page that has been built opens its panel, once.
  auto debugMenuToOpen = std::make_shared<bool>(o.debugMenu);
  const bool headless = o.headless;
  run.beforeFrame = [liveReplay, director, player, headless, debugMenuToOpen, openSound,
                     &firstFrameArt](engine::Runtime& r, int frame) {
    if (frame == 0) firstFrameArt.Wait();
    if (openSound && frame == 1) OpenSound(r);
    if (liveReplay && headless) liveReplay->FeedScreen(r, frame);
    // In a window the replay's positions are scaled to the window's size.
    if (liveReplay) liveReplay->Feed(r, frame, !headless);
    if (director) director->Step(r);
    if (player) player->Step(r);
    if (*debugMenuToOpen) {
      game::DebugOption* page = r.FindObjectOfType<game::DebugOption>();
      if (page && page->started()) {
        page->OnClickDebugMenuButton();
        *debugMenuToOpen = false;
      }
    }
  };
  if (liveReplay && headless) {
    run.frameLength = [liveReplay](int frame) {
      return liveReplay->FrameLength(frame, engine::HeadlessPlatform::kFrameTime);
    };
  }
#ifdef GAME_HAS_WEB
  // The page's frames keep using them after main's frame is gone.
  replay.release();
  platform.release()->Run(rt, run);
  return 0;
#endif
  int status = UntilOutOfMemory(rt, outOfMemory, [&] { return platform->Run(rt, run); });
  firstFrameArt.Wait();  // a run that ended before its first frame
#ifdef GAME_WITH_SOUND
  // The sound device is closed, not left to the end of the process: a device that writes a
  // file (OpenAL Soft's wave writer) finishes it on closing.
  if (openSound) rt.System<engine::AudioSystem>().SetBackend(nullptr);
#endif
  if (!screenshotError.empty()) {
    std::fprintf(stderr, "game: writing the screenshot to %s failed: %s\n",
                 o.screenshotPath.c_str(), screenshotError.c_str());
  }
  const char* endReason = EndReason(rt, run, status, *playedOut);

  // However the run ended, it ends as at its last frame: summary, journal, the trace's last line.
  const int stopSignal = g_stopSignal;
  // A worker's first process says it for the whole run.
  if (stopSignal && o.labWorker.empty()) {
    std::fprintf(stderr, "game: %s ended the run after %d frames\n",
                 app::SignalName(stopSignal).c_str(), rt.time().frameCount);
  }
  if (o.summary) {
    summary.Print(rt, stdout);
    if (game::GameMain* gm = game::GameMain::Instance()) {
      std::printf("The game flow ended in %s.\n", game::GameMain::StateName(gm->CurrentState()));
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "game: writing the summary failed: %s\n", std::strerror(errno));
      status = status ? status : 1;
    }
  }
#ifndef GAME_HAS_WEB
  if (attempts &&
      !attempts->Finish(rt, [&setup](app::AttemptReport& r) { return setup.Publish(r); })) {
    status = status ? status : 1;
  }
#endif
  if (!journal->Finish(engine::Services::Current().journal())) {
    std::fprintf(stderr, "game: writing the service journal to %s failed: %s\n",
                 o.sdkJournalPath.c_str(), journal->error().c_str());
    status = status ? status : 1;
  }
  trace.Emit({{"event", "end"}, {"reason", endReason}});
  trace.Detach();
  recorder.Detach();
  if (!recorder.Close()) {
    std::fprintf(stderr, "game: writing the recording to %s failed: %s\n",
                 recorder.filePath().c_str(), recorder.error().c_str());
    status = status ? status : 1;
  }
  if (!trace.Close()) {
    std::fprintf(stderr, "game: writing the trace to %s failed: %s\n", trace.filePath().c_str(),
                 trace.error().c_str());
    status = status ? status : 1;
  }
  if (stopSignal) status = 128 + stopSignal;
  if (outOfMemory) {
    // Taking the objects down needs memory too: the process ends here, its files written.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return EndProcess(status);
}

int main(int argc, char** argv) {
  std::set_terminate(OnTerminate);
  // An allocation that fails before the first frame or after the last ends the program too.
  try {
    return Play(argc, argv);
  } catch (const std::bad_alloc& e) {
    std::fprintf(stderr, "game: out of memory (%s)\n", e.what());
    return 1;
  }
}
