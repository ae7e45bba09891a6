// The game's state table: every state class of the game has exactly one object, built before the
// entry function runs, in the order of the table in GameStates.cpp; each class's Get() returns
// it. No state is ever allocated at run time and none is chosen by name (neither the console
// nor Lua can enter one). The level states' own files hold their classes; only this file lists
// the objects.
//
// For tests and debugging the program can trace its state changes: with the environment
// variable TE_TRACE_STATES set (to anything), every change, push and pop carried out prints
// "[state] <request> <class of the new top> <seconds since start>" to standard error.
#pragma once

class GameState;

/// The class name of a state of the table ("vxGSMainMenu"), or "?" for another state (null too).
const char* vxGameStateName(const GameState* state);
/// Installs the state trace when TE_TRACE_STATES is set; nothing otherwise.
void vxInstallStateTrace();
