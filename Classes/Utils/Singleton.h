#pragma once
// Process-wide instance created on first use; release() deletes it and the next getInstance()
// builds a fresh one. Main thread only: no lock.

template <class T>
class Singleton {
  public:
    static T* getInstance() {
        if (!t) t = new T();
        return t;
    }
    static void release() {
        T* old = t;
        t = nullptr;
        delete old;
    }
    static bool exists() { return t != nullptr; }

  protected:
    Singleton() = default;
    ~Singleton() = default;

  private:
    static inline T* t = nullptr;
};
