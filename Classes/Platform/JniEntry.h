#pragma once
// What the host's Java side calls when it loads the library and when the renderer's surface is
// created, and the native answer to the payment-mode choice. The exported JNI functions call
// these; the headless host calls the exported functions as the Java glue would.

#include <jni.h>

#include <string>

namespace jni_entry {

// The virtual machine handed to the engine, analytics and plug-in bridges ("engine",
// "analytics", "plugins"); null before the library was loaded.
JavaVM* bridgeVm(const std::string& bridge);

// The renderer's surface was created with this frame size: the first time the application is
// created and launched; later (a lost GL context) the GL state is restored.
void nativeInit(int width, int height);
// How many times a lost context was restored.
int contextRestoreCount();

}  // namespace jni_entry

extern "C" {
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL Java_org_engine_lib_EngineRenderer_nativeInit(JNIEnv* env, jobject thiz, jint width,
                                                                     jint height);
JNIEXPORT void JNICALL Java_velkarion_game_zarn_Zarn_nativePayMode(JNIEnv* env, jobject thiz, jstring name);
}
