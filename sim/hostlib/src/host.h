// What the exported entry points of the host stand-in do, once; entries.cpp
// only lists the exports (per variant) and forwards here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "kelo/register_info.h"
#include "kelo/types.h"

namespace kelo::sim::host {

Fg_Struct_s* initHandle(std::string_view entry, const char* designName, QORdevice* board, fpga_design* design,
                        std::initializer_list<int64_t> args);
int lastError(Fg_Struct_s* fg);
int32_t idByName(Fg_Struct_s* fg, const char* name);
int setTyped(Fg_Struct_s* fg, int id, const void* value, unsigned dma, int type);
int getTyped(Fg_Struct_s* fg, int id, void* value, unsigned dma, int type);
int freeString(Fg_Struct_s* fg, int id, void* text, unsigned dma, int type);
RegisterInfo* designTree(Fg_Struct_s* fg, unsigned index);
int saveConfig(Fg_Struct_s* fg, const char* file);

// A forwarded call: recorded, answered as scripted.
int forward(std::string_view entry, Fg_Struct_s* fg, std::initializer_list<int64_t> args, const char* text = nullptr);
void setAcquiring(Fg_Struct_s* fg, int dma, bool on);
void release(Fg_Struct_s* fg);

template <class T>
int64_t arg(T* pointer) {
    return int64_t(reinterpret_cast<uintptr_t>(pointer));
}
int64_t arg(float value);

}  // namespace kelo::sim::host
