#pragma once

#include <pulse/pulseaudio.h>

namespace veskaro::platform::linux_impl {

// The libpulse functions the sound-server connection, the microphone and the sounds use.
#define VESKARO_PULSE_FUNCTIONS(F)                                                                                     \
    F(pa_context_connect)                                                                                              \
    F(pa_context_disconnect)                                                                                           \
    F(pa_context_errno)                                                                                                \
    F(pa_context_get_source_info_list)                                                                                 \
    F(pa_context_get_state)                                                                                            \
    F(pa_context_new_with_proplist)                                                                                    \
    F(pa_context_play_sample_with_proplist)                                                                            \
    F(pa_context_set_state_callback)                                                                                   \
    F(pa_context_set_subscribe_callback)                                                                               \
    F(pa_context_subscribe)                                                                                            \
    F(pa_context_unref)                                                                                                \
    F(pa_operation_cancel)                                                                                             \
    F(pa_operation_unref)                                                                                              \
    F(pa_proplist_free)                                                                                                \
    F(pa_proplist_new)                                                                                                 \
    F(pa_proplist_sets)                                                                                                \
    F(pa_stream_connect_record)                                                                                        \
    F(pa_stream_connect_upload)                                                                                        \
    F(pa_stream_disconnect)                                                                                            \
    F(pa_stream_drop)                                                                                                  \
    F(pa_stream_finish_upload)                                                                                         \
    F(pa_stream_get_context)                                                                                           \
    F(pa_stream_get_state)                                                                                             \
    F(pa_stream_new)                                                                                                   \
    F(pa_stream_peek)                                                                                                  \
    F(pa_stream_readable_size)                                                                                         \
    F(pa_stream_set_read_callback)                                                                                     \
    F(pa_stream_set_state_callback)                                                                                    \
    F(pa_stream_set_write_callback)                                                                                    \
    F(pa_stream_unref)                                                                                                 \
    F(pa_stream_write)                                                                                                 \
    F(pa_strerror)                                                                                                     \
    F(pa_threaded_mainloop_free)                                                                                       \
    F(pa_threaded_mainloop_get_api)                                                                                    \
    F(pa_threaded_mainloop_lock)                                                                                       \
    F(pa_threaded_mainloop_new)                                                                                        \
    F(pa_threaded_mainloop_set_name)                                                                                   \
    F(pa_threaded_mainloop_start)                                                                                      \
    F(pa_threaded_mainloop_stop)                                                                                       \
    F(pa_threaded_mainloop_unlock)

// libpulse, loaded on first use (see RuntimeLibrary): `pulse().pa_context_connect(...)`.
struct PulseLibrary {
#define VESKARO_PULSE_POINTER(name) decltype(&::name) name = nullptr;
    VESKARO_PULSE_FUNCTIONS(VESKARO_PULSE_POINTER)
#undef VESKARO_PULSE_POINTER
};

// Loads libpulse the first time (call it off the main thread); null when it is not installed.
// Thread-safe.
const PulseLibrary* loadPulse();
// The loaded library, for code that only runs once loadPulse() has answered it.
const PulseLibrary& pulse();

} // namespace veskaro::platform::linux_impl
