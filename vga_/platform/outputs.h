#pragma once

#include "settings/settings.h"

namespace platform {

// Throws SettingError when two of the run's outputs (the trace, the latency
// log, the recordings, the key script's shots, dumps and text files) are one
// file, which writing both would spoil. A shot's, a dump's, a text file's or a
// recording's path may come again: each write of it replaces the one before.
void check_outputs_apart(const Settings& settings);

}  // namespace platform
