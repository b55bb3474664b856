#pragma once
// Callback types: member-function pointers on Ref, so that a registration can be found again
// by (target, member) and a weakly held target can be checked before the call.

#include "engine/Ref.h"

namespace engine {

class Node;

using SEL_SCHEDULE = void (Ref::*)(float);
using SEL_MenuHandler = void (Ref::*)(Ref*);
using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncO = void (Ref::*)(Ref*);

// Turn a member of a class derived from Ref into the base-class form, e.g.
// node->schedule(engine::schedule_fn(&HomeScene::tick), 1.0f).
template <class T>
SEL_SCHEDULE schedule_fn(void (T::*f)(float)) {
    return static_cast<SEL_SCHEDULE>(f);
}
template <class T>
SEL_MenuHandler menu_fn(void (T::*f)(Ref*)) {
    return static_cast<SEL_MenuHandler>(f);
}
template <class T>
SEL_CallFunc callfunc_fn(void (T::*f)()) {
    return static_cast<SEL_CallFunc>(f);
}
template <class T>
SEL_CallFuncN callfuncN_fn(void (T::*f)(Node*)) {
    return static_cast<SEL_CallFuncN>(f);
}
template <class T>
SEL_CallFuncO callfuncO_fn(void (T::*f)(Ref*)) {
    return static_cast<SEL_CallFuncO>(f);
}

}  // namespace engine
