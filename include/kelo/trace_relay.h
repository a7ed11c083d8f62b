/* Logging dispatcher interface. An optional library "shared-trace-relay"
 * below the installation root exports `trace_relay_descriptor`; the logging
 * front end of each plug-in registers with it and from then on hands it every
 * message. The dispatcher decides where messages end up and may change the
 * threshold of each logger through the set-level callback. */
#ifndef KELO_TRACE_RELAY_H
#define KELO_TRACE_RELAY_H

#ifdef __cplusplus
extern "C" {
#endif

/* Callbacks of the front end, handed over at registration. */
typedef void (*TraceRelayNotifyDestroyedFn)(void);
typedef void (*TraceRelaySetLogLevelFn)(void* handle, unsigned int level);

/* Entries of the dispatcher that registration stores into the front end. */
typedef void (*TraceRelayGetLoggerFn)(const char* name, void** handleOut, unsigned int* levelOut);
typedef void (*TraceRelayLogFn)(void* handle, unsigned int level, const char* text, unsigned int number, void* pointer);

/* Entry 0: registration of a front end (`singleton` is opaque to the
 * dispatcher); the dispatcher stores its get-logger and log entries through
 * the last two arguments. The result is not used. */
typedef int (*TraceRelayRegisterFn)(void* singleton, TraceRelayNotifyDestroyedFn notifyDestroyed,
                                    TraceRelaySetLogLevelFn setLogLevel, TraceRelayGetLoggerFn* getLoggerOut,
                                    TraceRelayLogFn* logOut);
/* Entry 1: the front end goes away. */
typedef void (*TraceRelayUnregisterFn)(void* singleton);

typedef struct TraceRelayDescriptor {
    TraceRelayRegisterFn registerClient;
    TraceRelayUnregisterFn unregisterClient;
} TraceRelayDescriptor;

#define TRACE_RELAY_DESCRIPTOR_SYMBOL "trace_relay_descriptor"
#define TRACE_RELAY_LIBRARY_NAME "shared-trace-relay"

#ifdef __cplusplus
}
#endif

#endif
