// The window display (SDL2): the exact pixels of every mode in a window of
// whole-number scale, the keys of a PC keyboard, the PC's beep.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/display/child_process.h"
#include "common/display/ending_signals.h"
#include "common/display/final_text.h"
#include "common/display/unchanged_screen.h"
#include "common/display/window.h"
#include "common/display/window_frame.h"
#include "common/text/cp437.h"
#include "common/text/fault.h"

namespace soltraza::display {

namespace {
using console::Clock;
using console::Key;
using std::chrono::steady_clock;

// SDL is loaded when the window is chosen, not at the start of every
// program: a program in the terminal or headless never maps the window
// system's libraries. These are the functions the window calls.
#define SOLTRAZA_SDL_FUNCTIONS(X) \
  X(SDL_CloseAudioDevice)         \
  X(SDL_CreateWindow)             \
  X(SDL_DestroyWindow)            \
  X(SDL_FillRect)                 \
  X(SDL_FlushEvents)              \
  X(SDL_GetDisplayBounds)         \
  X(SDL_GetDisplayUsableBounds)   \
  X(SDL_GetQueuedAudioSize)       \
  X(SDL_GetWindowBordersSize)     \
  X(SDL_GetWindowDisplayIndex)    \
  X(SDL_GetWindowDisplayMode)     \
  X(SDL_GetWindowFlags)           \
  X(SDL_GetWindowPosition)        \
  X(SDL_GetWindowSize)            \
  X(SDL_GetWindowSurface)         \
  X(SDL_HideWindow)               \
  X(SDL_Init)                     \
  X(SDL_InitSubSystem)            \
  X(SDL_IntersectRect)            \
  X(SDL_LockSurface)              \
  X(SDL_MapRGB)                   \
  X(SDL_OpenAudioDevice)          \
  X(SDL_PauseAudioDevice)         \
  X(SDL_PeepEvents)               \
  X(SDL_PumpEvents)               \
  X(SDL_QueueAudio)               \
  X(SDL_Quit)                     \
  X(SDL_RaiseWindow)              \
  X(SDL_SetHint)                  \
  X(SDL_SetWindowFullscreen)      \
  X(SDL_SetWindowMinimumSize)     \
  X(SDL_SetWindowPosition)        \
  X(SDL_SetWindowSize)            \
  X(SDL_SetWindowTitle)           \
  X(SDL_ShowWindow)               \
  X(SDL_StartTextInput)           \
  X(SDL_UnlockSurface)            \
  X(SDL_UpdateWindowSurface)      \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WaitEventTimeout)

// Those of SDL's renderer, which scales the picture into the window; where
// the library lacks one (older than 2.0.12), the window scales it itself.
#define SOLTRAZA_SDL_RENDER_FUNCTIONS(X) \
  X(SDL_CreateRenderer)                  \
  X(SDL_CreateTexture)                   \
  X(SDL_DestroyRenderer)                 \
  X(SDL_DestroyTexture)                  \
  X(SDL_GetRendererInfo)                 \
  X(SDL_GetRendererOutputSize)           \
  X(SDL_RenderClear)                     \
  X(SDL_RenderCopy)                      \
  X(SDL_RenderFillRects)                 \
  X(SDL_RenderFlush)                     \
  X(SDL_RenderPresent)                   \
  X(SDL_SetRenderDrawColor)              \
  X(SDL_SetTextureBlendMode)             \
  X(SDL_SetTextureScaleMode)             \
  X(SDL_UpdateTexture)

struct SdlLibrary {
#define SOLTRAZA_SDL_POINTER(name) decltype(&::name) name = nullptr;
  SOLTRAZA_SDL_FUNCTIONS(SOLTRAZA_SDL_POINTER)
  SOLTRAZA_SDL_RENDER_FUNCTIONS(SOLTRAZA_SDL_POINTER)
#undef SOLTRAZA_SDL_POINTER
  bool renders = false;  // every function of the renderer found
};

// The library and its functions, loaded once; nullptr where it cannot be
// (not installed, or without a function the window needs).
const SdlLibrary* load_sdl() {
  static const SdlLibrary* const loaded = []() -> const SdlLibrary* {
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static SdlLibrary library;
    bool complete = true;
#define SOLTRAZA_SDL_LOAD(name)                                                  \
  library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
  complete = complete && library.name != nullptr;
    SOLTRAZA_SDL_FUNCTIONS(SOLTRAZA_SDL_LOAD)
    if (!complete) return nullptr;
    SOLTRAZA_SDL_RENDER_FUNCTIONS(SOLTRAZA_SDL_LOAD)
#undef SOLTRAZA_SDL_LOAD
    library.renders = complete;
    return &library;
  }();
  return loaded;
}

// The loaded library, once a window display is made.
const SdlLibrary* sdl = nullptr;

// The beep of a PC: 800 Hz for a quarter of a second.
constexpr int beep_hz = 800;
constexpr int beep_sample_rate = 22050;
constexpr int beep_samples = beep_sample_rate / 4;
constexpr Sint16 beep_level = 6000;
constexpr std::chrono::milliseconds beep_length{250};
// The device's own buffer of sound, played after the queue is empty.
constexpr std::chrono::milliseconds beep_device_buffer{100};

// How often the window system is asked for its events, and the waits of
// key polls taken together.
constexpr std::chrono::milliseconds pump_interval{4};
constexpr std::chrono::milliseconds poll_slice{4};

// The title while the last screen of a program that has ended is shown.
constexpr const char* end_title = "FIN: pulsa una tecla para cerrar";
// The longest wait for the window manager to frame the first window (it
// does as it maps it; without one no frame comes).
constexpr std::chrono::milliseconds frame_wait{300};
// Set for a program of the suite started by another in a window: its
// window ends with it.
constexpr const char* child_variable = "SOLTRAZA_WINDOW_CHILD";
volatile std::sig_atomic_t g_end_signal = 0;
extern "C" void on_end_signal(int sig) {
  // A second one while the first waits for the program: at once.
  if (g_end_signal != 0) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
  g_end_signal = sig;
}

// The extended key of an SDL key, or 0.
std::uint8_t scan_code_of(SDL_Keycode key) {
  namespace scan = console::scan;
  switch (key) {
    case SDLK_F1: return scan::f1;
    case SDLK_F2: return scan::f2;
    case SDLK_F3: return scan::f3;
    case SDLK_F4: return scan::f4;
    case SDLK_F5: return scan::f5;
    case SDLK_F6: return scan::f6;
    case SDLK_F7: return scan::f7;
    case SDLK_F8: return scan::f8;
    case SDLK_F9: return scan::f9;
    case SDLK_F10: return scan::f10;
    case SDLK_F11: return scan::f11;
    case SDLK_UP: return scan::up;
    case SDLK_DOWN: return scan::down;
    case SDLK_LEFT: return scan::left;
    case SDLK_RIGHT: return scan::right;
    case SDLK_HOME: return scan::home;
    case SDLK_END: return scan::end;
    case SDLK_PAGEUP: return scan::page_up;
    case SDLK_PAGEDOWN: return scan::page_down;
    case SDLK_INSERT: return scan::insert;
    case SDLK_DELETE: return scan::del;
    default: return 0;
  }
}

// The control character of an SDL key that types no text, or 0.
std::uint8_t control_code_of(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_ESCAPE: return 27;
    default: return 0;
  }
}

class WindowDisplay final : public console::Display {
 public:
  WindowDisplay(const Settings& settings, std::string program_name)
      : program_name_(std::move(program_name)), started_(steady_clock::now()) {
    if (settings.clock_start) clock_offset_ = *settings.clock_start - Clock::now();
    const char* child = std::getenv(child_variable);
    child_ = child && std::string_view(child) == "1";
  }

  ~WindowDisplay() override { close_window(); }

  // Opens the window; false when it cannot be opened here.
  bool open() {
    sdl->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window's own pixels (shared memory with the X server), updated
    // only where the picture changed; no OpenGL, whose software fallback
    // would redraw the whole window at every blink.
    sdl->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An interruption, a termination or a hang-up ends the program cleanly
    // at its next key poll or pause, with the status of the signal.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    g_end_signal = 0;
    // Without restarting: a wait for a child program must see the signal.
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    for (const int sig : ending_signals()) sigaction(sig, &action, nullptr);
    signals_taken_ = true;
    // Only the window systems of a desktop: where they fail, SDL would go
    // on to windows no one sees (off screen, the bare console).
    std::string drivers;
    if (const char* x = std::getenv("DISPLAY"); x && *x) drivers = "x11";
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
      drivers += drivers.empty() ? "wayland" : ",wayland";
    sdl->SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (sdl->SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    sdl_started_ = true;
    // The first window: the largest whole scale whose window, frame and
    // title bar included, fits the desktop's usable area (the whole screen
    // where the desktop says nothing of its panels), in its middle.
    SDL_Rect area{0, 0, frame_width, frame_height * 2};
    if (sdl->SDL_GetDisplayUsableBounds(0, &area) != 0) sdl->SDL_GetDisplayBounds(0, &area);
    FrameScale scale = frame_scale(area.w, area.h);
    window_ = sdl->SDL_CreateWindow(program_name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    frame_width * scale.x, frame_height * scale.y,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    // The window manager's frame is known once the window is shown: it is
    // waited for a moment (none comes without a window manager).
    sdl->SDL_ShowWindow(window_);
    int top = 0, left = 0, bottom = 0, right = 0;
    const auto give_up = steady_clock::now() + frame_wait;
    while (!(sdl->SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
             (top | left | bottom | right) != 0) &&
           steady_clock::now() < give_up) {
      sdl->SDL_PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if ((top | left | bottom | right) != 0) {
      scale = frame_scale(area.w - left - right, area.h - top - bottom);
      const int width = frame_width * scale.x, height = frame_height * scale.y;
      sdl->SDL_SetWindowSize(window_, width, height);
      sdl->SDL_SetWindowPosition(window_, area.x + left + (area.w - left - right - width) / 2,
                                 area.y + top + (area.h - top - bottom - height) / 2);
    }
    sdl->SDL_SetWindowMinimumSize(window_, frame_width, frame_height);
    open_renderer();
    if (!renderer_ && !sdl->SDL_GetWindowSurface(window_)) return false;
    SDL_DisplayMode mode{};
    const int rate =
        sdl->SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    frame_interval_ = std::chrono::nanoseconds(1'000'000'000 / rate);
    sdl->SDL_StartTextInput();
    return true;
  }

  void refresh(const screen::Screen& screen) override { present_if_due(screen, true); }

  std::optional<Key> poll_key(const screen::Screen& screen) override {
    present_if_due(screen);
    take_events();
    if (keys_.empty()) owe_wait(std::chrono::milliseconds(1), screen);
    check_closed();
    return next_typed_key(screen);
  }

  std::optional<Key> waiting_key(const screen::Screen& screen) override {
    take_events();
    check_closed();
    return next_typed_key(screen);
  }

  // The first key of the queue. F12 takes the picture of the screen as the
  // program reads that key, after the keys typed before it.
  std::optional<Key> next_typed_key(const screen::Screen& screen) {
    while (!keys_.empty() && keys_.front().picture) {
      keys_.pop_front();
      save_picture(screen);
    }
    if (keys_.empty()) return std::nullopt;
    if (title_changed_) {
      sdl->SDL_SetWindowTitle(window_, program_name_.c_str());
      title_changed_ = false;
    }
    const Key key = keys_.front().key;
    keys_.pop_front();
    return key;
  }

  void pause(std::chrono::microseconds duration, const screen::Screen& screen) override {
    // A pause over a screen left as it was is owed like the waits of polls.
    take_events();
    check_closed();
    present_if_due(screen);
    if (idle_since_last_wait(screen)) {
      owe_wait(duration, screen);
      check_closed();
      return;
    }
    // Keys typed meanwhile wait in the queue; the picture is kept up (a
    // blink, a window uncovered, a change not yet shown).
    const auto until = steady_clock::now() + duration;
    for (;;) {
      take_events();
      check_closed();
      present_if_due(screen);
      const auto left = until - steady_clock::now();
      if (left <= steady_clock::duration::zero()) break;
      const bool pending = screen.generation() != shown_generation_ || must_present_;
      wait_for_events(std::min<steady_clock::duration>(left, pending ? frame_interval_ : idle_wait_limit()));
    }
    // What was drawn before the pause is shown by its end, however short
    // it was, before the program draws on.
    if (screen.generation() != shown_generation_) {
      next_present_ = {};
      present_if_due(screen);
    }
    idle_since_last_wait(screen);
  }

  Clock::time_point now() override {
    return std::chrono::time_point_cast<Clock::duration>(Clock::now() + clock_offset_);
  }

  void beep() override {
    if (!audio_) open_audio();
    if (!audio_) return;
    std::vector<Sint16> tone(beep_samples);
    for (int i = 0; i < beep_samples; ++i)
      tone[static_cast<std::size_t>(i)] = (i * 2 * beep_hz / beep_sample_rate) % 2 ? beep_level : -beep_level;
    sdl->SDL_QueueAudio(audio_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(Sint16)));
    sdl->SDL_PauseAudioDevice(audio_, 0);
    sound_playing_ = true;
    sound_ends_ = steady_clock::now() + beep_length + beep_device_buffer;
  }

  int run_child(const console::ChildCommand& command, const screen::Screen&, Clock::time_point program_time) override {
    // The user's shell needs the terminal the program was started from.
    if (command.interactive && !(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)))
      throw Fault(ErrorNumber::illegal_function_call, "no terminal for a shell");
    const auto environment =
        command.interactive
            ? child_environment({"SOLTRAZA_CLOCK", child_variable}, {"SOLTRAZA_CLOCK=" + clock_text(program_time)},
                                command)
            : child_environment({"SOLTRAZA_CLOCK", child_variable},
                                {"SOLTRAZA_CLOCK=" + clock_text(program_time), std::string(child_variable) + "=1"},
                                command);
    // The window steps aside while the child runs.
    sdl->SDL_HideWindow(window_);
    sdl->SDL_PumpEvents();
    int status = 0;
    try {
      // The terminal it was started from goes to the child while it runs.
      status = run_and_wait(
          command, environment, [] { return static_cast<int>(g_end_signal); }, nullptr,
          isatty(STDIN_FILENO) ? STDIN_FILENO : -1);
    } catch (...) {
      take_back_window();
      throw;
    }
    take_back_window();
    return status;
  }

  // A program that ended by itself leaves its last screen in the window
  // until a key or the window's close, the title saying so (not a blank
  // one, and not a program started by another, whose window ends with it:
  // the other's comes back at once); then its text goes to the terminal it
  // was started from, as in the terminal display.
  void finish(const screen::Screen& screen, int status) override {
    if (finished_) return;
    finished_ = true;
    const bool ended_by_itself = (status == 0 || status == 1) && !closed_ && !interrupted_ && !g_end_signal;
    if (window_ && ended_by_itself && !child_ && !blank(screen)) keep_last_screen(screen);
    close_window();
    if (ended_by_itself && isatty(STDOUT_FILENO)) {
      const std::string text = final_text(screen);
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    }
  }

 private:
  // SDL's renderer for the window and the texture of the frame; where
  // either cannot be made, none, and the window's pixels are drawn by hand.
  // Its software renderer unless SDL_RENDER_DRIVER in the environment names
  // another: it draws into the window's own pixels, which stay between
  // presents, so a blink draws and sends only its rows. (An OpenGL renderer
  // draws and sends the whole window at every present, in the processor
  // where there is no graphics card.)
  void open_renderer() {
    if (!sdl->renders) return;
    sdl->SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    renderer_ = sdl->SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return;
    SDL_RendererInfo info{};
    if (sdl->SDL_GetRendererInfo(renderer_, &info) == 0)
      texture_ = sdl->SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame_width,
                                        frame_height);
    // Every pixel of the frame as whole window pixels, as it is.
    if (!texture_ || sdl->SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest) != 0 ||
        sdl->SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0) {
      close_renderer();
      return;
    }
    renderer_keeps_picture_ = std::string_view(info.name) == "software";
    texture_filled_ = false;
  }

  void close_renderer() {
    if (texture_) sdl->SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_) sdl->SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }

  void close_window() {
    if (audio_) sdl->SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    close_renderer();
    if (window_) sdl->SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdl_started_) sdl->SDL_Quit();
    if (signals_taken_)
      for (const int sig : ending_signals()) std::signal(sig, SIG_DFL);
    signals_taken_ = false;
    sdl_started_ = false;
  }

  // Whether a screen shows nothing: no character but blanks, no colour but
  // black, no pixel lit.
  static bool blank(const screen::Screen& screen) {
    if (screen.mode() == screen::Mode::graphics) {
      if (screen.display_colour() == 0) return true;
      for (const std::uint8_t b : screen.memory())
        if (b != 0) return false;
      return true;
    }
    for (int r = 1; r <= screen::rows; ++r)
      for (int c = 1; c <= screen.columns(); ++c) {
        const std::uint8_t ch = screen.char_at(r, c), a = screen.attribute_at(r, c);
        const bool shown = ch != 0 && ch != ' ' && ch != 0xFF && (a & 15) != ((a >> 4) & 7);
        if (shown || ((a >> 4) & 7) != 0) return false;
      }
    return true;
  }

  void keep_last_screen(const screen::Screen& screen) {
    sdl->SDL_SetWindowTitle(window_, (program_name_ + "  [" + end_title + "]").c_str());
    // Keys typed before the end were the program's: the screen stays until
    // a key pressed now.
    sdl->SDL_PumpEvents();
    sdl->SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    keys_.clear();
    must_present_ = true;
    for (;;) {
      present_if_due(screen);
      take_events();
      while (!keys_.empty() && keys_.front().picture) {
        keys_.pop_front();
        save_picture(screen);
      }
      if (!keys_.empty() || closed_ || interrupted_ || g_end_signal) return;
      // The window system's next event, or the next present that is due
      // (a blink turns at most every quarter of a second).
      const auto frame_ms = std::chrono::duration_cast<std::chrono::milliseconds>(frame_interval_).count();
      sdl->SDL_WaitEventTimeout(nullptr, must_present_ ? static_cast<int>(std::max<long long>(1, frame_ms)) : 250);
      last_pump_ = {};
    }
  }

  // The audio system once, a device for each beep (closed once it has
  // played); where either cannot be had, the beep stays silent for the run.
  void open_audio() {
    if (audio_failed_) return;
    // A machine without a sound card makes the sound libraries write their
    // complaints to the standard error, into the user's terminal; the beep
    // simply stays silent there.
    const int saved_error = dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_error >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
    if (!audio_started_) audio_started_ = sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audio_started_) {
      SDL_AudioSpec want{};
      want.freq = beep_sample_rate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      audio_ = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    audio_failed_ = audio_ == 0;
    if (saved_error >= 0) {
      dup2(saved_error, STDERR_FILENO);
      ::close(saved_error);
    }
  }

  // Keys typed while the child ran were meant for the child.
  void take_back_window() {
    sdl->SDL_ShowWindow(window_);
    sdl->SDL_RaiseWindow(window_);
    sdl->SDL_PumpEvents();
    sdl->SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    keys_.clear();
    shown_generation_ = 0;
    must_present_ = true;
  }

  void check_closed() const {
    if (const int sig = g_end_signal) throw console::ProgramEnd{128 + sig};
    if (interrupted_) throw console::ProgramEnd{128 + SIGINT};
    if (closed_) throw console::ProgramEnd{0};
  }

  // Waiting costs nothing while nothing happens. A poll that finds no key
  // stands for 1 ms of waiting, a pause for its length; they are owed and
  // slept together: a few milliseconds at a time while the screen changes
  // (so a polling program wakes 250 times a second rather than 1000), and
  // over a screen left as it was, all shown, until the next moment it may
  // have to change (the next second of the clock, the next turn of a
  // blink). Any event of the window system ends such a sleep; a key, the
  // close or an interruption also forgives what is still owed. Time the
  // program spends between waits pays them too.
  void owe_wait(steady_clock::duration wait, const screen::Screen& screen) {
    const bool idle = idle_since_last_wait(screen);
    const auto t = steady_clock::now();
    if (wait_due_ < t - poll_slice) wait_due_ = t;
    wait_due_ += wait;
    const auto owed = wait_due_ - t;
    const auto limit = idle ? idle_wait_limit() : steady_clock::duration(poll_slice);
    if (owed < limit || closed_ || interrupted_ || g_end_signal) return;
    sleep_owed(idle ? limit : owed, screen);
  }

  bool idle_since_last_wait(const screen::Screen& screen) {
    return waited_screen_.since_last_wait(screen) && screen.generation() == shown_generation_ && !must_present_ &&
           !sound_playing_;
  }

  // The longest an idle wait may sleep: to the next second of the clock or
  // the next turn of a blink on the screen.
  steady_clock::duration idle_wait_limit() const {
    const auto t = Clock::now() + clock_offset_;
    steady_clock::duration limit = std::chrono::ceil<std::chrono::seconds>(t + std::chrono::microseconds(1)) - t;
    if (blinks_) {
      // The cursor turns every 8 frames of 60 a second, blinking text every 16.
      const auto turn = std::chrono::nanoseconds(8'000'000'000LL / 60);
      const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(steady_clock::now() - started_);
      limit = std::min<steady_clock::duration>(limit, turn - since % turn);
    }
    return std::max<steady_clock::duration>(limit, std::chrono::milliseconds(1));
  }

  void sleep_owed(steady_clock::duration most, const screen::Screen& screen) {
    const auto until = steady_clock::now() + most;
    for (;;) {
      present_if_due(screen);
      const auto left = until - steady_clock::now();
      if (left <= steady_clock::duration::zero() || g_end_signal) return;
      if (wait_for_events(left) && (!keys_.empty() || closed_ || interrupted_ || g_end_signal)) {
        wait_due_ = steady_clock::now();
        return;
      }
    }
  }

  // Waits up to the time for an event of the window system and takes what
  // came; true when something came.
  bool wait_for_events(steady_clock::duration most) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(most).count();
    const bool came = sdl->SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<long long>(ms, 1))) == 1;
    last_pump_ = steady_clock::now();  // the wait has asked the window system
    take_queued_events();
    return came;
  }

  // Asks the window system for its events every few milliseconds (a key
  // is then read at most that late; asking at every poll would cost more
  // than the waiting itself), and takes those that came.
  void take_events() {
    const auto t = steady_clock::now();
    if (t - last_pump_ >= pump_interval) {
      sdl->SDL_PumpEvents();
      last_pump_ = t;
    }
    take_queued_events();
  }

  // The events already fetched from the window system.
  void take_queued_events() {
    SDL_Event event;
    while (sdl->SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) take_event(event);
    // The beep device is closed once its tone has played: an open device,
    // even paused, wakes the program at every buffer of sound.
    if (sound_playing_ && sdl->SDL_GetQueuedAudioSize(audio_) == 0 && steady_clock::now() >= sound_ends_) {
      sdl->SDL_CloseAudioDevice(audio_);
      audio_ = 0;
      sound_playing_ = false;
    }
  }

  void take_event(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: closed_ = true; break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_RESTORED)
          must_present_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        // The renderer's textures are gone with its device: made again.
        close_renderer();
        open_renderer();
        must_present_ = true;
        break;
      case SDL_KEYDOWN: take_key(event.key.keysym); break;
      case SDL_TEXTINPUT: take_text(event.text.text); break;
      default: break;
    }
  }

  void take_key(const SDL_Keysym& keysym) {
    if ((keysym.mod & KMOD_CTRL) && (keysym.sym == SDLK_c || keysym.sym == SDLK_PAUSE)) {
      // Ctrl+C, Ctrl+Break: the program is interrupted, as from a terminal.
      interrupted_ = true;
    } else if (keysym.sym == SDLK_F12) {
      keys_.push_back(Typed{{}, true});
    } else if ((keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT)) {
      // Alt+Enter: the whole screen, or the window again.
      toggle_whole_screen();
    } else if (const auto scan = scan_code_of(keysym.sym)) {
      keys_.push_back(Typed{Key{scan, true}, false});
    } else if (const auto code = control_code_of(keysym.sym)) {
      keys_.push_back(Typed{Key{code, false}, false});
    }
  }

  // The whole screen through the window manager; without one (which would
  // leave the window where it was, the picture cut to it) the window itself
  // is first given the place and the size of the whole screen. Back in the
  // window, its place and size are those it had.
  void toggle_whole_screen() {
    if (sdl->SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
      sdl->SDL_SetWindowFullscreen(window_, 0);
      sdl->SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      sdl->SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    } else {
      sdl->SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      sdl->SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_Rect whole{};
      if (sdl->SDL_GetDisplayBounds(std::max(0, sdl->SDL_GetWindowDisplayIndex(window_)), &whole) == 0) {
        sdl->SDL_SetWindowPosition(window_, whole.x, whole.y);
        sdl->SDL_SetWindowSize(window_, whole.w, whole.h);
      }
      sdl->SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    must_present_ = true;
  }

  // Typed text arrives as UTF-8: each character that code page 437 has is
  // one key (the Spanish letters included).
  void take_text(const char* utf8) {
    const std::string_view text(utf8);
    std::size_t at = 0;
    while (at < text.size()) {
      const char32_t ch = text::next_utf8(text, at);
      if (ch < 0x20 || ch == 0x7F) continue;
      if (const auto code = text::unicode_to_cp437(ch)) keys_.push_back(Typed{Key{*code, false}, false});
    }
  }

  // F12: the screen as a PNG in the current directory, under a name not
  // yet taken.
  void save_picture(const screen::Screen& screen) {
    std::array<std::uint32_t, frame_pixels> pixels{};
    render_frame(screen, BlinkPhase{true, false}, pixels);
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = program_name_ + "-" + stamp;
    std::filesystem::path path = base + ".png";
    for (int n = 2; std::filesystem::exists(path) && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".png";
    // The title says where the picture went, until the next key.
    const std::string said = write_frame_png(pixels, path) ? path.string() : "no se pudo grabar " + path.string();
    sdl->SDL_SetWindowTitle(window_, (program_name_ + "  [" + said + "]").c_str());
    title_changed_ = true;
  }

  // Shows the screen when it or its blink phase changed, at most once a
  // frame of the monitor; an unchanged picture is not sent again. While the
  // program draws (drawing: a refresh between its steps, not a wait) a
  // change is shown a frame after it came, so that a drawing quicker than
  // that (a whole map) is shown once, finished, at the program's next wait.
  void present_if_due(const screen::Screen& screen, bool drawing = false) {
    const auto t = steady_clock::now();
    const auto due = [&] {
      return drawing && unshown_ ? std::max(next_present_, unshown_since_ + frame_interval_) : next_present_;
    };
    const BlinkPhase phase = blink_phase_at(t - started_);
    if (screen.generation() != shown_generation_) {
      // A change already waits for its frame: the screen is looked at then.
      if (unshown_ && !must_present_ && t < due()) return;
      // Drawn again just as it was: no frame to build. (A change not shown
      // yet, one that waits for the next frame of the monitor, stays.)
      if (shown_view_.look(screen).any() && !unshown_) {
        unshown_ = true;
        unshown_since_ = t;
      }
      if (!must_present_ && (!blinks_ || phase == shown_phase_) && !unshown_) {
        shown_generation_ = screen.generation();
        return;
      }
      blinks_ = screen_blinks(screen);
    } else if (!must_present_ && (!blinks_ || phase == shown_phase_)) {
      return;
    }
    if (t < due()) return;
    // Only the rows the screen or the blink changed are rendered and put
    // into the window (a clock, a blinking sun, the cursor's turn); a turn
    // that changes nothing draws nothing.
    if (must_present_) rendered_rows_.forget();
    const render::RowSet rows = rendered_rows_.changed(screen, phase);
    shown_phase_ = phase;
    shown_generation_ = screen.generation();
    unshown_ = false;
    if (rows.all()) {
      render_frame(screen, phase, frame_);
    } else {
      for (int row = 1; row <= screen::rows; ++row)
        if (rows.test(static_cast<std::size_t>(row - 1))) render::render_rows(screen, phase, frame_, row, row);
    }
    rendered_rows_.rendered(screen, phase);
    if (rows.all()) {
      if (frame_ == shown_frame_ && !must_present_) return;
      draw(must_present_);
      shown_frame_ = frame_;
    } else {
      if (rows.none()) return;
      draw(false, rows);
      copy_rows(rows);
    }
    must_present_ = false;
    next_present_ = t + frame_interval_;
  }

  // The rows of the frame now in the window.
  void copy_rows(const render::RowSet& rows) {
    for (int row = 1; row <= screen::rows; ++row) {
      if (!rows.test(static_cast<std::size_t>(row - 1))) continue;
      const auto first = static_cast<std::ptrdiff_t>((row - 1) * 8 * frame_width);
      const auto end = static_cast<std::ptrdiff_t>(row * 8 * frame_width);
      std::copy(frame_.begin() + first, frame_.begin() + end, shown_frame_.begin() + first);
    }
  }

  // Where the picture goes in a window of that size (in its pixels), and
  // what of the frame is drawn there: all of it when whole, else the
  // rectangles that changed in the bands.
  struct Drawing {
    int width = 0;
    int height = 0;
    FrameScale scale;
    int left = 0;
    int top = 0;
    bool whole = true;
    std::vector<FrameRect> rects;

    SDL_Rect picture() const { return {left, top, frame_width * scale.x, frame_height * scale.y}; }
    SDL_Rect in_window(const FrameRect& r) const {
      return {left + r.x * scale.x, top + r.y * scale.y, r.width * scale.x, r.height * scale.y};
    }
    // The rectangles' parts inside the window, to be sent.
    std::vector<SDL_Rect> shown() const {
      std::vector<SDL_Rect> out;
      const SDL_Rect all{0, 0, width, height};
      for (const FrameRect& r : rects) {
        const SDL_Rect w = in_window(r);
        SDL_Rect clipped;
        if (sdl->SDL_IntersectRect(&w, &all, &clipped)) out.push_back(clipped);
      }
      return out;
    }
  };

  // A window of another size than the last picture's is drawn whole.
  Drawing drawing_for(int width, int height, bool whole, render::RowSet bands) {
    Drawing d;
    d.whole = whole || width != surface_width_ || height != surface_height_;
    surface_width_ = width;
    surface_height_ = height;
    d.width = width;
    d.height = height;
    d.scale = frame_scale(width, height);
    d.left = (width - frame_width * d.scale.x) / 2;
    d.top = (height - frame_height * d.scale.y) / 2;
    d.rects = d.whole ? std::vector<FrameRect>{{0, 0, frame_width, frame_height}}
                      : changed_rects(shown_frame_, frame_, bands);
    return d;
  }

  // Puts the frame into the window: all of it when whole, else only the
  // bands that changed since the picture shown (a blinking line, the
  // cursor), so a blink costs little even without a graphics card.
  void draw(bool whole, render::RowSet bands = render::RowSet().set()) {
    if (!renderer_) {
      draw_by_hand(whole, bands);
    } else if (renderer_keeps_picture_) {
      draw_into_window_pixels(whole, bands);
    } else {
      draw_with_renderer(whole, bands);
    }
  }

  // Without a renderer: each frame pixel put as its rectangle of window
  // pixels.
  void draw_by_hand(bool whole, render::RowSet bands) {
    SDL_Surface* surface = sdl->SDL_GetWindowSurface(window_);
    if (!surface) return;
    const Drawing d = drawing_for(surface->w, surface->h, whole, bands);
    const Uint32 format = surface->format->format;
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    if (SDL_MUSTLOCK(surface) && sdl->SDL_LockSurface(surface) != 0) return;
    if (d.whole) sdl->SDL_FillRect(surface, nullptr, sdl->SDL_MapRGB(surface->format, 0, 0, 0));
    for (const FrameRect& r : d.rects) {
      if (direct) {
        scale_rect(frame_, r, d.scale, static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                   surface->pitch / 4, d.left, d.top, format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u);
      } else {
        for (int y = r.y; y < r.y + r.height; ++y)
          for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t p = frame_[static_cast<std::size_t>(y * frame_width + x)];
            SDL_Rect cell = d.in_window({x, y, 1, 1});
            sdl->SDL_FillRect(surface, &cell,
                              sdl->SDL_MapRGB(surface->format, static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                                              static_cast<Uint8>(p)));
          }
      }
    }
    if (SDL_MUSTLOCK(surface)) sdl->SDL_UnlockSurface(surface);
    present_rects(d);
  }

  // Sends what was drawn into the window's pixels: all of them, or the
  // rectangles.
  void present_rects(const Drawing& d) {
    if (d.whole) {
      sdl->SDL_UpdateWindowSurface(window_);
      return;
    }
    const std::vector<SDL_Rect> shown = d.shown();
    if (!shown.empty()) sdl->SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
  }

  // The rectangles of the frame into the texture; a texture not yet filled
  // is filled whole.
  void update_texture(Drawing& d) {
    if (!texture_filled_ && !d.whole) {
      d.whole = true;
      d.rects = {{0, 0, frame_width, frame_height}};
    }
    for (const FrameRect& r : d.rects) {
      const SDL_Rect area{r.x, r.y, r.width, r.height};
      sdl->SDL_UpdateTexture(texture_, &area, frame_.data() + r.y * frame_width + r.x,
                             frame_width * static_cast<int>(sizeof(std::uint32_t)));
    }
    texture_filled_ = true;
  }

  // A renderer that does not keep the window's pixels between presents
  // (OpenGL's): the changes into the texture, then the whole window drawn,
  // the texture scaled into the picture's rectangle, black around it.
  void draw_with_renderer(bool whole, render::RowSet bands) {
    int width = 0, height = 0;
    if (sdl->SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
    Drawing d = drawing_for(width, height, whole, bands);
    if (d.rects.empty()) return;
    update_texture(d);
    const SDL_Rect picture = d.picture();
    sdl->SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl->SDL_RenderClear(renderer_);
    sdl->SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    sdl->SDL_RenderPresent(renderer_);
  }

  // The software renderer draws into the window's own pixels: the changed
  // rectangles only, sent by themselves. Where the picture lies inside the
  // window the renderer scales each changed frame row across only, into the
  // first window rows of its rectangle, and each is then copied down to the
  // window rows of its frame row (what a scale that tall draws, for a copy
  // of the row rather than a stretch pixel by pixel).
  void draw_into_window_pixels(bool whole, render::RowSet bands) {
    SDL_Surface* surface = sdl->SDL_GetWindowSurface(window_);  // the renderer's own
    if (!surface) return;
    Drawing d = drawing_for(surface->w, surface->h, whole, bands);
    if (d.rects.empty()) return;
    update_texture(d);
    const SDL_Rect picture = d.picture();
    const bool inside =
        d.left >= 0 && d.top >= 0 && picture.x + picture.w <= d.width && picture.y + picture.h <= d.height;
    sdl->SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (d.whole) {
      // Black only where the picture does not cover the window.
      const SDL_Rect borders[] = {{0, 0, d.width, std::max(d.top, 0)},
                                  {0, picture.y + picture.h, d.width, d.height - picture.y - picture.h},
                                  {0, d.top, std::max(d.left, 0), picture.h},
                                  {picture.x + picture.w, d.top, d.width - picture.x - picture.w, picture.h}};
      std::vector<SDL_Rect> black;
      for (const SDL_Rect& b : borders)
        if (b.w > 0 && b.h > 0) black.push_back(b);
      if (!black.empty()) sdl->SDL_RenderFillRects(renderer_, black.data(), static_cast<int>(black.size()));
    }
    for (const FrameRect& r : d.rects) {
      const SDL_Rect from{r.x, r.y, r.width, r.height};
      SDL_Rect to = d.in_window(r);
      if (inside) to.h = r.height;
      sdl->SDL_RenderCopy(renderer_, texture_, &from, &to);
    }
    sdl->SDL_RenderFlush(renderer_);
    if (inside && d.scale.y > 1) copy_rows_down(surface, d);
    present_rects(d);
  }

  // Each frame row of the rectangles, drawn across into the window row
  // top + r.y * scale.y + (its place in its rectangle), copied to the
  // scale.y window rows of its own; the last first, so that no row is
  // overwritten before it is copied.
  static void copy_rows_down(SDL_Surface* surface, const Drawing& d) {
    if (SDL_MUSTLOCK(surface) && sdl->SDL_LockSurface(surface) != 0) return;
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    const int bytes = surface->format->BytesPerPixel;
    const auto row_at = [&](int window_row, int column) {
      return pixels + static_cast<std::ptrdiff_t>(window_row) * surface->pitch +
             static_cast<std::ptrdiff_t>(column) * bytes;
    };
    for (const FrameRect& r : d.rects) {
      const SDL_Rect w = d.in_window(r);
      const auto span = static_cast<std::size_t>(w.w * bytes);
      for (int y = r.y + r.height - 1; y >= r.y; --y) {
        const std::uint8_t* drawn = row_at(w.y + (y - r.y), w.x);
        for (int k = 0; k < d.scale.y; ++k) {
          std::uint8_t* row = row_at(d.top + y * d.scale.y + k, w.x);
          if (row != drawn) std::memcpy(row, drawn, span);
        }
      }
    }
    if (SDL_MUSTLOCK(surface)) sdl->SDL_UnlockSurface(surface);
  }

  std::string program_name_;
  bool child_ = false;  // started by another program of the suite
  steady_clock::time_point started_;
  Clock::duration clock_offset_{};
  bool sdl_started_ = false;
  bool signals_taken_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;       // the frame, 640 x 200
  bool renderer_keeps_picture_ = false;  // the window's pixels stay between presents
  bool texture_filled_ = false;          // the texture holds shown_frame_
  SDL_Rect windowed_{};                  // the window's place and size before the whole screen
  int surface_width_ = 0;
  int surface_height_ = 0;
  SDL_AudioDeviceID audio_ = 0;
  bool audio_started_ = false;
  bool audio_failed_ = false;
  steady_clock::time_point sound_ends_{};  // the last beep's tone played out
  std::chrono::nanoseconds frame_interval_{1'000'000'000 / 60};
  // A key typed, or the F12 request for a picture.
  struct Typed {
    Key key;
    bool picture = false;
  };
  std::deque<Typed> keys_;
  bool closed_ = false;
  bool finished_ = false;
  bool interrupted_ = false;  // Ctrl+C or Ctrl+Break in the window
  bool title_changed_ = false;
  steady_clock::time_point last_pump_{};
  steady_clock::time_point wait_due_{};  // when the waits owed are paid
  UnchangedScreen waited_screen_;        // the screen at the last wait
  bool sound_playing_ = false;
  std::array<std::uint32_t, frame_pixels> frame_{};
  std::array<std::uint32_t, frame_pixels> shown_frame_{};
  render::RenderedRows rendered_rows_;  // what frame_ was rendered from
  std::uint64_t shown_generation_ = 0;
  screen::ScreenView shown_view_;             // the screen as the last present looked at it
  bool unshown_ = false;                      // it showed a change not in the window yet
  steady_clock::time_point unshown_since_{};  // when that change was seen
  BlinkPhase shown_phase_{};
  bool blinks_ = false;
  bool must_present_ = true;
  steady_clock::time_point next_present_{};
};
}  // namespace

std::unique_ptr<console::Display> make_window_display(const Settings& settings, const std::string& title) {
  if (!graphical_display_present()) return nullptr;
  sdl = load_sdl();
  if (!sdl) return nullptr;
  auto window = std::make_unique<WindowDisplay>(settings, title);
  if (!window->open()) return nullptr;
  return window;
}

}  // namespace soltraza::display
