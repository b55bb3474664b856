#pragma once
// Joins the tutorial script host to the screens that wait for it: the scene framework's per-frame
// timer and script reload, and "runTeachStep" of the login and home scenes.

namespace ScriptWiring {
void wireAll();
}
