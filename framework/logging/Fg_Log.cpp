/*
 * Writes log lines that each carry a fixed prefix and are flushed right after they are written.
 * Every writer first checks the stream member and returns when it is null; UsrDbg then reports
 * zero characters. The member starts null and OpenLogFile leaves it so. Only the destructor and
 * CloseLogFile close the stream, and CloseLogFile nulls it, so a second call returns 0 instead of
 * closing again.
 */
#include "logging/Fg_Log.h"

#include <cstdarg>
#include <ctime>

Fg_Log::Fg_Log(const char* fileName) { OpenLogFile(fileName); }

Fg_Log::~Fg_Log() {
    if (file != nullptr) {
        std::fflush(file);
        std::fclose(file);
    }
}

// The sink is kept for compatibility only: no file is ever opened.
void Fg_Log::OpenLogFile(const char*) {}

void Fg_Log::Func(const char*) {}

void Fg_Log::Info(const char*) {}

void Fg_Log::Info(const char* text, int value) {
    if (file == nullptr) return;
    std::fprintf(file, "lumagrabIV::Info >> %s >> %d;\n", text, value);
    std::fflush(file);
}

void Fg_Log::Error(const char* text) {
    if (file == nullptr) return;
    std::fprintf(file, "lumagrabIV::Error >> %s;\n", text);
    std::fflush(file);
}

void Fg_Log::ErrorInt(const char* where, const char* text, int value) {
    if (file == nullptr) return;
    std::fprintf(file, "lumagrabIV::Error >> %s >> %s >> %d;\n", where, text, value);
    std::fflush(file);
}

void Fg_Log::ErrorDouble(const char* where, const char* text, double value) {
    if (file == nullptr) return;
    char number[32];
    // %.*g with precision 12 gives at most twelve significant digits: 0.1 prints as "0.1" and 1e15
    // as "1e+15". 32 bytes hold the longest such text, sign and exponent included.
    std::snprintf(number, sizeof number, "%.*g", 12, value);
    std::fprintf(file, "lumagrabIV::Error >> %s >> %s >> %s;\n", where, text, number);
    std::fflush(file);
}

int Fg_Log::UsrDbg(const char* format, ...) {
    if (file == nullptr) return 0;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(file, format, arguments);
    va_end(arguments);
    return written;
}

void Fg_Log::WriteWelcome() {
    if (file == nullptr) return;
    // The same 73-dash rule is printed above and below the header lines.
    const std::string rule(73, '-');
    std::fprintf(file, "%s\n", rule.c_str());
    std::fprintf(file, "Applet log\n");
    std::fprintf(file, "Contents: Log details for lumagrab Dll\n");
    // asctime text already ends in a newline, so none is added here; an empty timestamp prints
    // nothing.
    std::fprintf(file, "%s", GetTimestamp().c_str());
    std::fprintf(file, "%s\n", rule.c_str());
}

std::string Fg_Log::GetTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64] = {};
    // The reentrant forms write into local storage instead of static buffers; asctime_r needs at
    // least 26 bytes, which 64 covers. If either call fails, the result is an empty string.
    if (localtime_r(&now, &local) == nullptr || asctime_r(&local, text) == nullptr) return {};
    return text;
}

int Fg_Log::CloseLogFile() {
    if (file == nullptr) return 0;
    std::fflush(file);
    // The fclose result (0, or EOF on failure) is passed on to the caller.
    const int result = std::fclose(file);
    file = nullptr;
    return result;
}
