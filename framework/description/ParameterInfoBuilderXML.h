// GenApi (schema 1.0) register description of one DMA port's parameter
// tree. Every published integer, double, string and enumeration parameter
// becomes one feature bound to the port "DevicePort"; features are grouped
// into categories named after the group that directly holds them. Arrays and
// 64-bit integers are not described.
//
// The document is written by hand: its exact bytes (line ends, the "\n\r"
// after each feature, quoting) are what hosts compare against, and no XML
// library writes them that way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kelo/register_info.h"

class ParameterInfoBuilderXML {
public:
    // head: the port's newest top-level group (Fg_ParameterInfo::getRegisterInfo);
    // modelName: the applet name written as the model. Both are read, not kept
    // beyond the builder's life.
    ParameterInfoBuilderXML(const RegisterInfo* head, const char* modelName);

    // The whole document, made from the records as they stand now.
    std::string build() const;

private:
    const RegisterInfo* head;
    std::string_view modelName;
};

// Escapes the five XML special characters; every other byte is copied.
std::string xmlStringFilter(std::string_view text);
// Keeps ASCII letters anywhere, ASCII digits and '_' anywhere but at the
// first byte of the input; drops everything else.
std::string xmlNameFilter(std::string_view text);

// The size-query and copy protocol behind Fg_getParameterInfoXML, given the
// head of the port's tree (null: the port has no description).
//   - null size: -2070
//   - a buffer with *size 0: -500 (checked before the tree)
//   - no tree: -2075
//   - null buffer: *size = document length + 1, 0
//   - *size above the length: the document, zero-filled up to *size bytes;
//     *size = length + 1, 0
//   - otherwise -500, nothing written
int writeParameterInfoXML(const RegisterInfo* head, const char* modelName, char* buffer, size_t* size);
