/*
 * Connects the Java host to the engine: loading the library records the virtual machine, creating
 * a surface launches or restores the game, and a payment choice is handed to the bridge.
 * jni_entry::nativeInit tells the first surface from a later one by whether the director already
 * has a GL view.
 */
#include "Platform/JniEntry.h"

#include <map>

#include "Platform/GameApplication.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/ShaderCache.h"
#include "engine/TextureCache.h"
#include "platform/AndroidBridge.h"

namespace {

std::map<std::string, JavaVM*>& bridges() {
    static std::map<std::string, JavaVM*> vms;
    return vms;
}

int gRestores = 0;

}  // namespace

GAME_JOIN_RESET("JniEntry", [] {
    bridges().clear();
    gRestores = 0;
});

JavaVM* jni_entry::bridgeVm(const std::string& bridge) {
    auto it = bridges().find(bridge);
    return it == bridges().end() ? nullptr : it->second;
}

int jni_entry::contextRestoreCount() {
    return gRestores;
}

void jni_entry::nativeInit(int width, int height) {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView()) {
        // The view has to be set before start, because the launch gives up without one. The
        // default shaders are loaded before start builds the first scene.
        director->setOpenGLView(
            engine::GLView::createWithFrameSize(static_cast<float>(width), static_cast<float>(height)));
        engine::ShaderCache::getInstance()->loadDefaultShaders();
        GameApplication::start();
        return;
    }
    // The surface came back without its GL context: rebuild what lived in it. The application
    // and its scenes are untouched.
    ++gRestores;
    gLogAlwaysf("OK @ [App] --- GL context restored ({}x{})", width, height);
    // Shaders and textures are reloaded before the notification goes out, so its observers find
    // them rebuilt.
    engine::ShaderCache::getInstance()->reloadDefaultShaders();
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::NotificationCenter::getInstance()->postNotification(kComeToForeground);
}

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    for (const char* bridge : {"engine", "analytics", "plugins"}) bridges()[bridge] = vm;
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_org_engine_lib_EngineRenderer_nativeInit(JNIEnv*, jobject, jint width,
                                                                     jint height) {
    jni_entry::nativeInit(width, height);
}

JNIEXPORT void JNICALL Java_velkarion_game_zarn_Zarn_nativePayMode(JNIEnv* env, jobject, jstring name) {
    if (!env || !name) return;
    const char* chars = env->GetStringUTFChars(name, nullptr);
    if (!chars) return;
    // The text is copied so that the Java characters can be released before the callback runs;
    // each successful GetStringUTFChars needs its matching release.
    const std::string chosen(chars);
    env->ReleaseStringUTFChars(name, chars);
    platform::AndroidBridge::firePayMode(chosen);
}
}
