#pragma once
// alsa-lib, opened when the ALSA driver is first made rather than linked: a
// program that speaks to a sound server then never loads it, nor pays for its
// relocations and symbols (0.4 MiB resident).
#include <alsa/asoundlib.h>

// The functions the driver calls, by their own names.
#define MUREL_ALSA_FUNCTIONS(F)                 \
  F(snd_card_next)                              \
  F(snd_ctl_card_info)                          \
  F(snd_ctl_card_info_free)                     \
  F(snd_ctl_card_info_get_name)                 \
  F(snd_ctl_card_info_malloc)                   \
  F(snd_ctl_close)                              \
  F(snd_ctl_open)                               \
  F(snd_lib_error_set_handler)                  \
  F(snd_mixer_attach)                           \
  F(snd_mixer_close)                            \
  F(snd_mixer_elem_get_callback_private)        \
  F(snd_mixer_elem_next)                        \
  F(snd_mixer_elem_set_callback)                \
  F(snd_mixer_elem_set_callback_private)        \
  F(snd_mixer_first_elem)                       \
  F(snd_mixer_get_callback_private)             \
  F(snd_mixer_handle_events)                    \
  F(snd_mixer_load)                             \
  F(snd_mixer_open)                             \
  F(snd_mixer_poll_descriptors)                 \
  F(snd_mixer_poll_descriptors_count)           \
  F(snd_mixer_poll_descriptors_revents)         \
  F(snd_mixer_selem_get_capture_switch)         \
  F(snd_mixer_selem_get_capture_volume)         \
  F(snd_mixer_selem_get_capture_volume_range)   \
  F(snd_mixer_selem_get_index)                  \
  F(snd_mixer_selem_get_name)                   \
  F(snd_mixer_selem_get_playback_switch)        \
  F(snd_mixer_selem_get_playback_volume)        \
  F(snd_mixer_selem_get_playback_volume_range)  \
  F(snd_mixer_selem_has_capture_channel)        \
  F(snd_mixer_selem_has_capture_switch)         \
  F(snd_mixer_selem_has_capture_switch_joined)  \
  F(snd_mixer_selem_has_capture_volume)         \
  F(snd_mixer_selem_has_capture_volume_joined)  \
  F(snd_mixer_selem_has_playback_channel)       \
  F(snd_mixer_selem_has_playback_switch)        \
  F(snd_mixer_selem_has_playback_switch_joined) \
  F(snd_mixer_selem_has_playback_volume)        \
  F(snd_mixer_selem_has_playback_volume_joined) \
  F(snd_mixer_selem_is_active)                  \
  F(snd_mixer_selem_is_capture_mono)            \
  F(snd_mixer_selem_is_playback_mono)           \
  F(snd_mixer_selem_register)                   \
  F(snd_mixer_selem_set_capture_switch)         \
  F(snd_mixer_selem_set_capture_switch_all)     \
  F(snd_mixer_selem_set_capture_volume)         \
  F(snd_mixer_selem_set_capture_volume_all)     \
  F(snd_mixer_selem_set_playback_switch)        \
  F(snd_mixer_selem_set_playback_switch_all)    \
  F(snd_mixer_selem_set_playback_volume)        \
  F(snd_mixer_selem_set_playback_volume_all)    \
  F(snd_mixer_set_callback)                     \
  F(snd_mixer_set_callback_private)             \
  F(snd_strerror)

struct TAlsaLib {
#define MUREL_ALSA_POINTER(Name) decltype(&::Name) Name = nullptr;
  MUREL_ALSA_FUNCTIONS(MUREL_ALSA_POINTER)
#undef MUREL_ALSA_POINTER
};

// Opens the library on the first call; false when it or one of its
// functions is missing, the reason logged once.
bool AlsaLibLoaded();
// The library's functions; only after AlsaLibLoaded() returned true.
const TAlsaLib& Alsa();
