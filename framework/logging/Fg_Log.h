// Legacy line-oriented log sink. It never opens a file, so every write is a
// no-op; the configuration-file parser accepts one for compatibility.
#pragma once

#include <cstdio>
#include <string>

class Fg_Log {
public:
    explicit Fg_Log(const char* fileName = nullptr);
    Fg_Log(const Fg_Log&) = delete;
    Fg_Log& operator=(const Fg_Log&) = delete;
    ~Fg_Log();

    void Func(const char* text);
    void Info(const char* text);
    void Info(const char* text, int value);
    void Error(const char* text);
    void ErrorInt(const char* where, const char* text, int value);
    void ErrorDouble(const char* where, const char* text, double value);
    int UsrDbg(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteWelcome();
    std::string GetTimestamp();  // local time as asctime text
    int CloseLogFile();

private:
    void OpenLogFile(const char* fileName);
    FILE* file = nullptr;
};
