/* Test control of the logging dispatcher stand-in "shared-trace-relay":
 * it captures every message with its level and logger name, and lets a test
 * set the threshold of each logger. */
#ifndef KELO_SIM_TRACE_RELAY_CONTROL_H
#define KELO_SIM_TRACE_RELAY_CONTROL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KELO_SIM_TRACE_RELAY_API __attribute__((visibility("default")))

typedef struct TraceRelayMessage {
    const char* logger; /* name the logger was asked for; "" for a null handle */
    unsigned int level;
    const char* text;
} TraceRelayMessage;

/* Number of front ends currently registered. */
KELO_SIM_TRACE_RELAY_API int trace_relay_client_count(void);

/* Threshold of the named logger: handed out when the logger is first asked
 * for (7 until set) and, for a logger already handed out, pushed to every
 * registered front end through its set-level callback. */
KELO_SIM_TRACE_RELAY_API void trace_relay_set_threshold(const char* loggerName, unsigned int level);

/* Which entries later registrations fill (both by default); a test of a
 * dispatcher that leaves an entry null clears one before the front end
 * registers. */
KELO_SIM_TRACE_RELAY_API void trace_relay_set_registration_fill(int fillGetLogger, int fillLog);

/* Captured messages in arrival order. The texts stay valid until
 * trace_relay_clear_messages. trace_relay_message answers 0, or -1 for an
 * index past the end. */
KELO_SIM_TRACE_RELAY_API size_t trace_relay_message_count(void);
KELO_SIM_TRACE_RELAY_API int trace_relay_message(size_t index, TraceRelayMessage* out);
KELO_SIM_TRACE_RELAY_API void trace_relay_clear_messages(void);

/* The dispatcher goes away: every registered front end is notified and
 * forgotten. */
KELO_SIM_TRACE_RELAY_API void trace_relay_shutdown(void);

#ifdef __cplusplus
}
#endif

#endif
