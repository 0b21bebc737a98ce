// The shell's framework callbacks and the state machine they drive.
#pragma once

#include "engine/device_callbacks.h"
#include "engine/frame_move.h"
#include "engine/input.h"
#include "engine/transitions.h"
