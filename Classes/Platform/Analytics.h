#pragma once
// Thin wrapper over the analytics plug-in of the platform's plug-in framework. Every call does
// nothing while the framework has no analytics plug-in loaded.

#include <map>
#include <string>

class Analytics {
  public:
    static Analytics* getInstance();
    static void purge();

    void startSession();
    void stopSession();
    void setSessionContinueMillis(long ms);
    void setCaptureUncaughtException(bool capture);
    void logError(std::string id, std::string message);
    void logEvent(std::string id);
    void logEvent(std::string id, std::map<std::string, std::string> params);
    void logTimedEventBegin(std::string id);
    void logTimedEventEnd(std::string id);

  private:
    Analytics() = default;
    ~Analytics() = default;
};

// Entries the host's Java wrapper calls to start and stop the analytics session.
extern "C" void Java_com_anysdk_sample_wrapper_nativeStartSession(void* env, void* thiz);
extern "C" void Java_com_anysdk_sample_wrapper_nativeStopSession(void* env, void* thiz);
