#include "frontend/pacing.h"

static constexpr u32 DEFAULT_REFRESH_HZ = 60;

void pacing_init(FramePacing *p, SDL_Window *window)
{
    *p = FramePacing{};
    p->refresh_hz = DEFAULT_REFRESH_HZ;
    const SDL_DisplayMode *mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(window));
    if (mode && mode->refresh_rate >= 1.0f) p->refresh_hz = (u32)(mode->refresh_rate + 0.5f);
    int interval = 0;
    p->vsync = SDL_GL_SetSwapInterval(1) && SDL_GL_GetSwapInterval(&interval) && interval == 1;
}

u32 pacing_cap_hz(const FramePacing *p, u32 settings_cap)
{
    if (settings_cap) return settings_cap;
    return p->vsync ? 0 : p->refresh_hz;
}

void pacing_frame_done(FramePacing *p, u64 frame_start_ns, u32 settings_cap)
{
    u64 now = SDL_GetTicksNS();
    // A driver may take the swap interval and still swap at once (a
    // virtual display has no refresh to wait for): frames coming much
    // faster than the display's rate mean its vsync holds nothing back.
    if (p->vsync && !settings_cap && p->checked < PACING_VSYNC_CHECK_FRAMES) {
        // Only frames drawn one after another tell: a still screen that
        // slept between two of them starts the count again.
        if (p->checked > 0 && now - p->last_frame_ns > 3ull * 1000000000ull / p->refresh_hz) p->checked = 0;
        if (p->checked++ == 0) p->check_start_ns = now;
        if (p->checked == PACING_VSYNC_CHECK_FRAMES) {
            u64 expected = (u64)(PACING_VSYNC_CHECK_FRAMES - 1) * 1000000000ull / p->refresh_hz;
            if (now - p->check_start_ns < expected / 2) p->vsync = 0;
        }
    }
    p->last_frame_ns = now;
    u32 cap = pacing_cap_hz(p, settings_cap);
    if (cap == 0) return;
    u64 period = 1000000000ull / cap;
    if (now - frame_start_ns < period) SDL_DelayPrecise(period - (now - frame_start_ns));
}

bool pacing_screen_unchanged(FramePacing *p, bool keyed, u64 key, bool events)
{
    bool same = keyed && !events && p->drawn_keyed && key == p->drawn_key;
    if (same && p->drawn_twice) return true;
    p->drawn_twice = same;
    p->drawn_key = key;
    p->drawn_keyed = keyed;
    return false;
}

void pacing_idle_wait(const FramePacing *p, u64 frame_start_ns, u32 settings_cap, bool ticking)
{
    if (!ticking) {
        SDL_WaitEventTimeout(nullptr, (Sint32)PACING_STILL_WAIT_MS);
        return;
    }
    u32 hz = settings_cap ? settings_cap : p->refresh_hz;
    u64 period = 1000000000ull / (hz ? hz : DEFAULT_REFRESH_HZ);
    u64 spent = SDL_GetTicksNS() - frame_start_ns;
    if (spent >= period) return;
    // Whole milliseconds: an event still wakes the loop at once.
    Sint32 ms = (Sint32)((period - spent) / 1000000ull);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
}
