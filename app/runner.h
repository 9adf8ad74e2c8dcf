#pragma once
#include "app/options.h"

/// The game: windowed where a display exists (unless --headless), otherwise headless.
int RunGame(const AppOptions& options);
/// The driving fixture, headless: feeds the input script and prints the vehicle's path.
int RunDrive(const AppOptions& options);
