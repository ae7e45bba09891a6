// The process console over SDL: a window backend that draws the cell grid with FreeType, and a
// headless backend that only keeps the grid. Both sit behind one small table of operations.
#include "Platform/Win32/Console.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "Platform/Win32/WideFormat.h"

namespace
{

// Tunables of the window backend.
constexpr int kFontPixelHeight = 14;    ///< pixels per em of the console font
constexpr size_t kStdinReadChunk = 4096; ///< bytes read from standard input per poll

/// The classic console palette (colour numbers 0..15: blue, green and red bits, then brightness).
const uint8_t kPalette[16][3] = {
    {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
    {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
};

/// Operations of one backend, filled in one place each.
struct Backend
{
    // Returns false when the backend cannot run. It must then have freed what it made, because
    // AllocConsole switches to the null backend and does not call this one's destroy.
    bool (*create)();
    void (*destroy)();
    void (*present)(const WinConsoleScreen& screen);
    void (*show)(bool show);
    void (*setAlpha)(BYTE alpha);
    void (*setTitle)(const std::wstring& title);
    void (*resize)(int columns, int rows);
};

// One rasterised character, copied out of FreeType so that it outlives the face's single glyph
// slot. Empty coverage means there is nothing to draw.
struct Glyph
{
    int width = 0;
    int rows = 0;
    // Offsets in pixels: left runs from the cell's left edge, top runs upward from the baseline.
    // With an ascent of 12 and a top of 9, the first bitmap row lands on row 3 of the cell.
    int left = 0;
    int top = 0;
    // One byte per pixel, 0 to 255, rows packed at exactly width bytes.
    std::vector<uint8_t> coverage;
};

struct ConsoleState
{
    // Not recursive, and the event watch takes it, so do not hold it across SDL calls that can
    // raise events.
    std::mutex mutex; ///< guards keys, lines and the stdin buffer (the event watch pushes keys)
    // The grid is kept here whichever backend is active, and FreeConsole leaves its cells in
    // place.
    WinConsoleScreen screen;
    std::deque<int> keys;
    std::deque<WinInputLine> lines;
    WinLineSplitter stdinLines{kWinStdinLineLimit};
    bool stdinEnabled = true;
    bool stdinEof = false;
    int stdinIsTerminal = -1; ///< -1 until asked
    bool allocated = false;
    bool offscreenWindow = false;
    // Null until AllocConsole picks one and again after FreeConsole; ActiveBackend turns null into
    // the null backend.
    const Backend* backend = nullptr;

    // Window backend data, made in SdlCreate and freed in SdlDestroy.
    SDL_Window* window = nullptr;
    // The window of this process that had the keyboard when the console was shown; null when there
    // was none or it was the console itself.
    SDL_Window* previousFocus = nullptr;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int cellWidth = 8;
    int cellHeight = 16;
    int ascent = 12;
    std::atomic<bool> exposed{false}; ///< set by the event watch, read by _kbhit
    // Filled on demand by GlyphFor. The bitmaps belong to the current face, so the cache is
    // emptied together with it.
    std::unordered_map<WCHAR, Glyph> glyphs;
};

ConsoleState& State()
{
    // Built on first use, so calls made during static initialisation of other files find it ready.
    // Its address also serves as the console's window handle.
    static ConsoleState state;
    return state;
}

// Only the addresses of these two integers matter: they are the handles GetStdHandle gives out and
// IsConsole compares.
int g_inputHandle;
int g_outputHandle;
HWND ConsoleHwnd() { return reinterpret_cast<HWND>(&State()); }

// ---- headless backend -------------------------------------------------------------------------

bool NullCreate() { return true; }
void NullDestroy() {}
void NullPresent(const WinConsoleScreen&) {}
void NullShow(bool) {}
void NullSetAlpha(BYTE) {}
void NullSetTitle(const std::wstring&) {}
void NullResize(int, int) {}

const Backend kNullBackend = {NullCreate, NullDestroy, NullPresent, NullShow,
                              NullSetAlpha, NullSetTitle, NullResize};

// ---- window backend ---------------------------------------------------------------------------

bool DisplayWanted()
{
    // Tested first, so this switch overrides both environment variables below.
    if (State().offscreenWindow)
        return true;
    const char* headless = std::getenv("TE_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0)
        return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    return true;
}

/// The file of the system's monospace font, through fontconfig; empty when none.
std::string FindMonospaceFont()
{
    // A configuration of its own, freed here, so the console leaves no fontconfig state behind.
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    if (pattern)
    {
        // Fontconfig expects both substitutions before a match; they add the configured aliases
        // and the default values to the bare family name.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* path = nullptr;
        // The path belongs to the matched pattern, so it is copied into the string before that
        // pattern is destroyed.
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}

int ConsoleEventWatch(void*, SDL_Event* event);

// Also the cleanup for a half-finished SdlCreate: each resource is tested before it is freed, so
// it can be called at any stage.
void SdlDestroy()
{
    ConsoleState& s = State();
    if (s.window)
    {
        // The watch goes first, so that events raised while the window is being destroyed do not
        // reach a handler that asks for its id.
        SDL_DelEventWatch(ConsoleEventWatch, nullptr);
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        // Balances the SDL_InitSubSystem in SdlCreate. SDL counts these calls, so video stays up
        // for other users, and the call sits inside the window test because a window implies a
        // successful init.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    s.glyphs.clear();
    // The face must go before the library that owns it.
    if (s.face)
        FT_Done_Face(s.face);
    s.face = nullptr;
    if (s.library)
        FT_Done_FreeType(s.library);
    s.library = nullptr;
}

// Loads the font before touching SDL, because the window's size is the grid multiplied by the cell
// size and the cell size comes from the font. A false result sends AllocConsole to the null
// backend.
bool SdlCreate()
{
    ConsoleState& s = State();
    if (!DisplayWanted())
        return false;
    const std::string fontFile = FindMonospaceFont();
    if (fontFile.empty() || FT_Init_FreeType(&s.library) != 0)
        return false;
    if (FT_New_Face(s.library, fontFile.c_str(), 0, &s.face) != 0 ||
        FT_Set_Pixel_Sizes(s.face, 0, kFontPixelHeight) != 0)
    {
        SdlDestroy();
        return false;
    }
    const FT_Size_Metrics& metrics = s.face->size->metrics;
    // FreeType metrics are in 64ths of a pixel; adding 63 before the shift rounds up. An advance
    // of 532 is 8.3 pixels and gives (532 + 63) >> 6 = 9.
    s.ascent = static_cast<int>((metrics.ascender + 63) >> 6);
    // The descender is negative below the baseline, so subtracting it adds its depth: 832 - (-192)
    // = 1024, which is 16 pixels.
    s.cellHeight = static_cast<int>((metrics.ascender - metrics.descender + 63) >> 6);
    // The font is monospaced, so one letter's advance serves for every column. If it fails to
    // load, the width already in the state stays.
    if (FT_Load_Char(s.face, 'M', FT_LOAD_DEFAULT) == 0)
        s.cellWidth = static_cast<int>((s.face->glyph->advance.x + 63) >> 6);
    if (s.cellWidth <= 0 || s.cellHeight <= 0)
    {
        SdlDestroy();
        return false;
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        SdlDestroy();
        return false;
    }
    // A buffer size set before the console was allocated is honoured; otherwise the window starts
    // at 80 by 25.
    const int columns = s.screen.columns > 0 ? s.screen.columns : 80;
    const int rows = s.screen.rows > 0 ? s.screen.rows : 25;
    s.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                columns * s.cellWidth, rows * s.cellHeight, SDL_WINDOW_HIDDEN);
    if (!s.window)
    {
        // SdlDestroy quits video only when there is a window, so this path has to do it itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SdlDestroy();
        return false;
    }
    SDL_AddEventWatch(ConsoleEventWatch, nullptr);
    return true;
}

// Returns the cached glyph, rendering it on first use. Failures and characters up to the space are
// cached as empty glyphs, so they are not tried again for each cell. The reference stays valid
// while later glyphs are added, since unordered_map does not move its elements.
const Glyph& GlyphFor(WCHAR c)
{
    ConsoleState& s = State();
    auto found = s.glyphs.find(c);
    if (found != s.glyphs.end())
        return found->second;
    Glyph glyph;
    if (c > 32 && FT_Load_Char(s.face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0)
    {
        const FT_Bitmap& bitmap = s.face->glyph->bitmap;
        // Only 8-bit grey bitmaps are copied; a glyph in another format stays empty and its cell
        // shows just the background.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        {
            glyph.width = static_cast<int>(bitmap.width);
            glyph.rows = static_cast<int>(bitmap.rows);
            glyph.left = s.face->glyph->bitmap_left;
            glyph.top = s.face->glyph->bitmap_top;
            glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
            // Copied row by row because FreeType's pitch, the distance between rows in bytes, can
            // differ from the width.
            for (int y = 0; y < glyph.rows; ++y)
                std::memcpy(&glyph.coverage[static_cast<size_t>(y) * glyph.width],
                            bitmap.buffer + y * bitmap.pitch, static_cast<size_t>(glyph.width));
        }
    }
    return s.glyphs.emplace(c, std::move(glyph)).first->second;
}

// Paints background, then cursor bar, then glyph, so a letter reaching the bottom of the cell is
// blended over the cursor. The cell is fully repainted, which makes the result independent of what
// was there before.
void DrawCell(SDL_Surface* surface, int column, int row, const CHAR_INFO& cell, bool cursor)
{
    ConsoleState& s = State();
    // The low four bits choose the text colour and the next four the background: 0x1F is colour
    // 15, white, on colour 1, dark blue.
    const uint8_t* fg = kPalette[cell.Attributes & 15];
    const uint8_t* bg = kPalette[(cell.Attributes >> 4) & 15];
    const int x0 = column * s.cellWidth;
    const int y0 = row * s.cellHeight;
    SDL_Rect rect = {x0, y0, s.cellWidth, s.cellHeight};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, bg[0], bg[1], bg[2]));
    if (cursor)
    {
        // A cursor of size 10: the bottom tenth of the cell, at least one pixel.
        const int height = s.cellHeight / 10 > 0 ? s.cellHeight / 10 : 1;
        SDL_Rect bar = {x0, y0 + s.cellHeight - height, s.cellWidth, height};
        SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 255, 255, 255));
    }
    const Glyph& glyph = GlyphFor(cell.Char.UnicodeChar);
    // The blending below addresses pixels as 32-bit values, so other surface formats get only the
    // background and cursor.
    if (glyph.coverage.empty() || surface->format->BytesPerPixel != 4)
        return;
    const int gx = x0 + glyph.left;
    const int gy = y0 + s.ascent - glyph.top;
    for (int y = 0; y < glyph.rows; ++y)
    {
        const int py = gy + y;
        // Clipped to the cell so an overhanging glyph cannot mark its neighbours, and to the
        // surface because the grid may be larger than the window.
        if (py < y0 || py >= y0 + s.cellHeight || py >= surface->h)
            continue;
        // The pitch counts bytes, so the row offset is added before the cast to 32-bit pixels.
        auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + py * surface->pitch);
        for (int x = 0; x < glyph.width; ++x)
        {
            const int px = gx + x;
            const int a = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
            if (a == 0 || px < x0 || px >= x0 + s.cellWidth || px >= surface->w)
                continue;
            uint8_t r, g, b;
            SDL_GetRGB(line[px], surface->format, &r, &g, &b);
            // Blends from the pixel already there towards the text colour by coverage. From 0 to
            // 192 with a = 128 this gives 192 * 128 / 255 = 96; a = 255 gives exactly the text
            // colour. The difference may be negative, which the int arithmetic handles.
            r = static_cast<uint8_t>(r + (fg[0] - r) * a / 255);
            g = static_cast<uint8_t>(g + (fg[1] - g) * a / 255);
            b = static_cast<uint8_t>(b + (fg[2] - b) * a / 255);
            line[px] = SDL_MapRGB(surface->format, r, g, b);
        }
    }
}

/// The window's software surface. An accelerated one would draw through a renderer with a GL
/// context of its own, made current on this thread behind the game device's back.
SDL_Surface* SoftwareSurface(SDL_Window* window)
{
    const char* previous = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    // Copied because setting the hint can free the string that previous points to. Afterwards
    // previous is only tested for null, to tell an unset hint from an empty one.
    const std::string saved = previous ? previous : "";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, previous ? saved.c_str() : nullptr);
    return surface;
}

void SdlPresent(const WinConsoleScreen& screen)
{
    ConsoleState& s = State();
    // Fetched anew for each frame, since SDL invalidates a window's surface when the window is
    // resized.
    SDL_Surface* surface = s.window ? SoftwareSurface(s.window) : nullptr;
    if (!surface)
        return;
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (int row = 0; row < screen.rows; ++row)
        for (int column = 0; column < screen.columns; ++column)
            DrawCell(surface, column, row, screen.cells[static_cast<size_t>(row) * screen.columns + column],
                     screen.cursor.X == column && screen.cursor.Y == row);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(s.window);
}

void SdlShow(bool show)
{
    ConsoleState& s = State();
    if (!s.window)
        return;
    if (show)
    {
        // Read before the console is raised, while the old focus is still known, so that hiding
        // can hand the keyboard back.
        SDL_Window* focus = SDL_GetKeyboardFocus();
        s.previousFocus = focus != s.window ? focus : nullptr;
        SDL_ShowWindow(s.window);
        SDL_RaiseWindow(s.window);
        SDL_StartTextInput(); // typed characters arrive as text events
    }
    else
    {
        SDL_HideWindow(s.window);
        if (s.previousFocus)
            SDL_RaiseWindow(s.previousFocus);
        s.previousFocus = nullptr;
    }
}

void SdlSetAlpha(BYTE alpha)
{
    if (State().window)
        SDL_SetWindowOpacity(State().window, alpha / 255.f);
}

void SdlSetTitle(const std::wstring& title)
{
    if (State().window)
        SDL_SetWindowTitle(State().window, WinWideToUtf8(title).c_str());
}

void SdlResize(int columns, int rows)
{
    ConsoleState& s = State();
    if (s.window)
        SDL_SetWindowSize(s.window, columns * s.cellWidth, rows * s.cellHeight);
}

const Backend kSdlBackend = {SdlCreate, SdlDestroy, SdlPresent, SdlShow,
                             SdlSetAlpha, SdlSetTitle, SdlResize};

/// Key codes as _getch gives them: the character, or a 0/224 prefix and the key's scan code.
void PushKeyDown(const SDL_Keysym& key, std::deque<int>& keys)
{
    struct Extended
    {
        SDL_Keycode key;
        int prefix;
        int code;
    };
    // A key from this table puts two codes in the queue, prefix first, so the reader needs two
    // _getch calls: the up arrow arrives as 224, then 72.
    static const Extended kExtended[] = {
        {SDLK_UP, 224, 72},     {SDLK_DOWN, 224, 80},    {SDLK_LEFT, 224, 75},  {SDLK_RIGHT, 224, 77},
        {SDLK_HOME, 224, 71},   {SDLK_END, 224, 79},     {SDLK_PAGEUP, 224, 73}, {SDLK_PAGEDOWN, 224, 81},
        {SDLK_INSERT, 224, 82}, {SDLK_DELETE, 224, 83},  {SDLK_F1, 0, 59},      {SDLK_F2, 0, 60},
        {SDLK_F3, 0, 61},       {SDLK_F4, 0, 62},        {SDLK_F5, 0, 63},      {SDLK_F6, 0, 64},
        {SDLK_F7, 0, 65},       {SDLK_F8, 0, 66},        {SDLK_F9, 0, 67},      {SDLK_F10, 0, 68},
        {SDLK_F11, 224, 133},   {SDLK_F12, 224, 134},
    };
    switch (key.sym)
    {
    case SDLK_BACKSPACE: keys.push_back(8); return;
    case SDLK_TAB: keys.push_back(9); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: keys.push_back(13); return;
    case SDLK_ESCAPE: keys.push_back(27); return;
    // Printable keys are not handled here. They arrive as text events through PushText, and
    // queuing them in both places would double each character.
    default: break;
    }
    for (const Extended& e : kExtended)
        if (e.key == key.sym)
        {
            keys.push_back(e.prefix);
            keys.push_back(e.code);
            return;
        }
}

/// Printable characters from text input: one code per character that fits in a byte.
void PushText(const char* utf8, std::deque<int>& keys)
{
    for (wchar_t c : WinUtf8ToWide(utf8))
        if (c >= 32 && c < 256 && c != 127)
            keys.push_back(static_cast<int>(c));
}

// SDL calls this as an event is added, possibly on another thread, hence the lock. It only
// observes: events stay in SDL's queue for the program's own loop, which can recognise them with
// WinIsConsoleWindow.
int ConsoleEventWatch(void*, SDL_Event* event)
{
    ConsoleState& s = State();
    if (!s.window)
        return 0;
    const Uint32 id = SDL_GetWindowID(s.window);
    std::lock_guard<std::mutex> lock(s.mutex);
    switch (event->type)
    {
    case SDL_KEYDOWN:
        // The watch sees the events of all windows in the process, so those of other windows are
        // filtered out by id.
        if (event->key.windowID == id)
            PushKeyDown(event->key.keysym, s.keys);
        break;
    case SDL_TEXTINPUT:
        if (event->text.windowID == id)
            PushText(event->text.text, s.keys);
        break;
    case SDL_WINDOWEVENT:
        if (event->window.windowID == id && event->window.event == SDL_WINDOWEVENT_EXPOSED)
            s.exposed = true;
        break;
    default: break;
    }
    return 0;
}

const Backend& ActiveBackend()
{
    ConsoleState& s = State();
    return s.backend ? *s.backend : kNullBackend;
}

bool IsOutput(HANDLE handle) { return handle == &g_outputHandle; }
bool IsConsole(HANDLE handle) { return handle == &g_outputHandle || handle == &g_inputHandle; }

/// Moves complete lines of standard input into the line queue (caller holds the lock).
void PollStdin(ConsoleState& s)
{
    if (!s.stdinEnabled || s.stdinEof)
        return;
    if (s.stdinIsTerminal < 0)
        s.stdinIsTerminal = isatty(STDIN_FILENO) ? 1 : 0;
    // An interactive terminal is not read at all; only a pipe or file feeds the line queue.
    if (s.stdinIsTerminal)
        return;
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    // A timeout of 0 makes this return at once when nothing is waiting. The test is for any event,
    // not just POLLIN, so a closed pipe also gets through to the read, which then reports the end.
    if (poll(&fd, 1, 0) <= 0)
        return;
    char chunk[kStdinReadChunk];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    // Temporary conditions; the next call tries again. Other errors are treated like the end of
    // input.
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0)
    {
        s.stdinEof = true;
        // Delivers a last line that had no newline.
        s.stdinLines.Finish(s.lines);
        return;
    }
    s.stdinLines.Feed(chunk, static_cast<size_t>(got), s.lines);
}

} // namespace

WinLineSplitter::WinLineSplitter(size_t limit) : m_limit(limit) {}

// Accepts input cut at arbitrary points: an unfinished line waits in m_pending for the next call.
// With a limit of 5, "hel" followed by "loworld\n" makes 3 + 7 = 10 bytes, more than 6, so the
// text is dropped and the line is reported as empty with 10 bytes discarded.
void WinLineSplitter::Feed(const char* bytes, size_t size, std::deque<WinInputLine>& lines)
{
    const char* end = bytes + size;
    while (bytes < end)
    {
        const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes));
        const size_t length = static_cast<size_t>((newline ? newline : end) - bytes);
        if (m_discarded == 0 && m_pending.size() + length <= m_limit + 1)
            m_pending.append(bytes, length); // one byte over the limit may be a "\r" before "\n"
        else
        {
            // Once a line has overflowed, its remaining pieces are only counted, so memory use
            // stays bounded however long it is.
            m_discarded += m_pending.size() + length;
            m_pending.clear();
        }
        if (!newline)
            break;
        EndLine(lines);
        bytes = newline + 1;
    }
}

void WinLineSplitter::Finish(std::deque<WinInputLine>& lines)
{
    if (!m_pending.empty() || m_discarded != 0)
        EndLine(lines);
}

// Queues one line and resets the splitter. Either the text is complete and the count is 0, or the
// text is empty and the count is the line's length without its newline.
void WinLineSplitter::EndLine(std::deque<WinInputLine>& lines)
{
    if (m_discarded == 0 && !m_pending.empty() && m_pending.back() == '\r')
        m_pending.pop_back();
    // Catches the one extra byte Feed let in. With a limit of 5, "hello\r" has shrunk to 5 and
    // passes, but six ordinary characters are discarded here.
    if (m_discarded == 0 && m_pending.size() > m_limit)
    {
        m_discarded = m_pending.size();
        m_pending.clear();
    }
    lines.push_back({std::move(m_pending), m_discarded});
    // A moved-from string has an unspecified value, so it is cleared before reuse.
    m_pending.clear();
    m_discarded = 0;
}

// Succeeds even without a display or font, since the null backend then takes over. FALSE means
// only that a console was already allocated.
BOOL AllocConsole()
{
    ConsoleState& s = State();
    if (s.allocated)
        return FALSE;
    s.allocated = true;
    s.backend = kSdlBackend.create() ? &kSdlBackend : &kNullBackend;
    return TRUE;
}

BOOL FreeConsole()
{
    ConsoleState& s = State();
    if (!s.allocated)
        return FALSE;
    // Must run before the backend pointer is cleared, or the null backend's destroy would be
    // called and the window would stay.
    ActiveBackend().destroy();
    s.backend = nullptr;
    s.allocated = false;
    s.screen.shown = false;
    return TRUE;
}

HANDLE GetStdHandle(DWORD which)
{
    if (which == STD_INPUT_HANDLE)
        return &g_inputHandle;
    if (which == STD_OUTPUT_HANDLE)
        return &g_outputHandle;
    return nullptr;
}

HWND GetConsoleWindow() { return ConsoleHwnd(); }

BOOL SetConsoleMode(HANDLE console, DWORD mode) { return IsConsole(console) ? TRUE : FALSE; }

BOOL SetConsoleCursorInfo(HANDLE output, const CONSOLE_CURSOR_INFO* info)
{
    return IsOutput(output) && info ? TRUE : FALSE;
}

BOOL SetConsoleTitleW(LPCWSTR title)
{
    if (!title)
        return FALSE;
    // Stored before the backend is told, so the title is recorded even without a window.
    State().screen.title = title;
    ActiveBackend().setTitle(State().screen.title);
    return TRUE;
}

// Replaces the whole grid with white-on-black spaces, so earlier contents are lost. It keeps the
// rule that cells holds exactly columns * rows entries, which drawing and writing rely on when
// they index it.
BOOL SetConsoleScreenBufferSize(HANDLE output, COORD size)
{
    if (!IsOutput(output) || size.X <= 0 || size.Y <= 0)
        return FALSE;
    WinConsoleScreen& screen = State().screen;
    screen.columns = size.X;
    screen.rows = size.Y;
    CHAR_INFO blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = 15;
    screen.cells.assign(static_cast<size_t>(size.X) * size.Y, blank);
    ActiveBackend().resize(size.X, size.Y);
    return TRUE;
}

BOOL SetConsoleWindowInfo(HANDLE output, BOOL absolute, const SMALL_RECT* window)
{
    return IsOutput(output) && window ? TRUE : FALSE;
}

BOOL WriteConsoleOutputW(HANDLE output, const CHAR_INFO* buffer, COORD bufferSize,
                         COORD bufferCoord, SMALL_RECT* region)
{
    if (!IsOutput(output) || !buffer || !region)
        return FALSE;
    WinConsoleScreen& screen = State().screen;
    region->Left = region->Left < 0 ? 0 : region->Left;
    region->Top = region->Top < 0 ? 0 : region->Top;
    // The region is clipped in place, so the caller gets back the area used: on an 80-column
    // screen a Right of 99 becomes 79. With no columns it becomes -1 and the loops do not run.
    if (region->Right >= screen.columns)
        region->Right = static_cast<SHORT>(screen.columns - 1);
    if (region->Bottom >= screen.rows)
        region->Bottom = static_cast<SHORT>(screen.rows - 1);
    for (int y = region->Top; y <= region->Bottom; ++y)
        for (int x = region->Left; x <= region->Right; ++x)
        {
            const int bx = bufferCoord.X + (x - region->Left);
            const int by = bufferCoord.Y + (y - region->Top);
            // Positions outside the source buffer leave the screen cell as it was.
            if (bx < 0 || by < 0 || bx >= bufferSize.X || by >= bufferSize.Y)
                continue;
            screen.cells[static_cast<size_t>(y) * screen.columns + x] =
                buffer[static_cast<size_t>(by) * bufferSize.X + bx];
        }
    ++screen.writes;
    ActiveBackend().present(screen);
    // The whole grid has just been drawn, so a pending expose needs no second redraw.
    State().exposed = false;
    return TRUE;
}

BOOL SetConsoleCursorPosition(HANDLE output, COORD position)
{
    if (!IsOutput(output))
        return FALSE;
    // Only stored; the bar moves at the next redraw.
    State().screen.cursor = position;
    return TRUE;
}

int _kbhit()
{
    ConsoleState& s = State();
    // Repaints here rather than in the watch, so drawing happens on the polling thread, and
    // several exposes cost one redraw. It runs before the lock is taken because SDL may call the
    // watch, which locks the same mutex.
    if (s.exposed.exchange(false))
        ActiveBackend().present(s.screen);
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.keys.empty() ? 0 : 1;
}

// Does not wait for a key: an empty queue gives -1, so callers ask _kbhit first.
int _getch()
{
    ConsoleState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.keys.empty())
        return -1;
    const int code = s.keys.front();
    s.keys.pop_front();
    return code;
}

BOOL WinShowConsoleWindow(BOOL show)
{
    State().screen.shown = show != FALSE;
    ActiveBackend().show(show != FALSE);
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags)
{
    if (window != ConsoleHwnd() || !(flags & LWA_ALPHA))
        return FALSE;
    State().screen.alpha = alpha;
    ActiveBackend().setAlpha(alpha);
    return TRUE;
}

// Each call reads standard input at most once and hands out at most one line; further lines from
// the same read wait in the queue, in order with injected ones. On false, line is left untouched.
bool WinConsoleTakeInputLine(std::string& line, size_t* discardedBytes)
{
    ConsoleState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    PollStdin(s);
    if (s.lines.empty())
        return false;
    line = std::move(s.lines.front().text);
    if (discardedBytes)
        *discardedBytes = s.lines.front().discardedBytes;
    s.lines.pop_front();
    return true;
}

bool WinConsoleStdoutIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

uint32_t WinConsoleWindowId() { return State().window ? SDL_GetWindowID(State().window) : 0; }

bool WinIsConsoleWindow(uint32_t windowId)
{
    const uint32_t console = WinConsoleWindowId();
    // Without a window the id is 0, which must not match an event that carries 0.
    return console != 0 && windowId == console;
}

// Queues a single code, so an extended key takes two calls, prefix first.
void WinConsoleInjectKey(int code)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().keys.push_back(code);
}

void WinConsoleInjectLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().lines.push_back({line, 0});
}

void WinConsoleReadStdin(bool enabled)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // Lines already queued can still be taken while reading is off.
    State().stdinEnabled = enabled;
}

// A reference to the live state, not a snapshot: later console calls change what it shows.
const WinConsoleScreen& WinConsoleLastScreen() { return State().screen; }

// Consulted only while AllocConsole creates the window, so set it before that call.
void WinConsoleAllowOffscreenWindow(bool allowed) { State().offscreenWindow = allowed; }
