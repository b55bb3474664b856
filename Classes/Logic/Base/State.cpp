/*
 * The default enter and exit hooks only log the state's name.
 */
#include "Logic/Base/State.h"

#include "Utils/LogHelper.h"

void State::onEnter() {
    gLogf(eLogState, "OK @ [State] --- {} is onEnter", name);
}

void State::onExit() {
    gLogf(eLogState, "OK @ [State] --- {} is onExit", name);
}
