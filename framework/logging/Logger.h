// A named logger handed out by Logging::getLogger. A message of level L
// passes when L is at least the logger's threshold and the calling thread
// has not been switched off for this logger.
#pragma once

namespace kelo::tools::logging {

struct LoggerPrivate;

class Logger {
public:
    // Null dispatcher handle, threshold 7.
    Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    virtual ~Logger();

    static Logger* create(void* handle, unsigned int threshold);
    static void destroy(Logger* logger);  // null is ignored

    bool isEnabled(unsigned int level) const;
    // Switches this logger on or off for the calling thread; returns whether
    // it was on before.
    bool setEnabled(bool enabled);
    // Hands the message to the dispatcher; does not test the level.
    void log(unsigned int level, const char* text, unsigned int number = 0, void* pointer = nullptr) const;
    void setLogLevel(unsigned int level);

private:
    Logger(void* handle, unsigned int threshold);
    LoggerPrivate* d;
};

}  // namespace kelo::tools::logging
