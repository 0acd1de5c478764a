// Hand-over points between the program's threads that pass through Qt's own waits: a QThread's
// end seen by wait() (or by the object's deletion after its finished signal) and a blocking
// queued call. Debian's Qt is not built with the thread sanitizer, so it cannot see that such a
// wait orders what one thread wrote before what the other reads next; these marks tell it, so
// that it reports every race of the program's own and nothing that Qt's waits already order.
// Without the sanitizer they compile to nothing.
#pragma once

class QThread;

#if defined(__SANITIZE_THREAD__)
#define QUARROW_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARROW_THREAD_SANITIZER 1
#endif
#endif

#ifdef QUARROW_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

// Everything this thread did so far is seen by the thread that next calls HandOverAcquire with
// the same token.
inline void HandOverRelease(const void *token) {
#ifdef QUARROW_THREAD_SANITIZER
  __tsan_release(const_cast<void *>(token));
#else
  (void)token;
#endif
}

inline void HandOverAcquire(const void *token) {
#ifdef QUARROW_THREAD_SANITIZER
  __tsan_acquire(const_cast<void *>(token));
#else
  (void)token;
#endif
}

// Marks the end of thread's run (through its finished signal, in the thread itself) for
// JoinThread and for whoever deletes the object after finished. Call once, before start().
void HandOverOnFinish(QThread &thread);
// thread->wait(), after which everything the thread did is seen.
void JoinThread(QThread &thread);
