/*
 * Turns one port's parameter tree into a GenApi register description, written as a single string.
 * build writes the XML prolog and the root element's attributes. A ParameterInfoBuilderXMLPrivate
 * walk then visits the records depth-first. For each published parameter of a described kind, a
 * ParameterInfoGeneratorXML appends the register and feature elements, and the walk files the
 * feature under the category of the group that holds it. Once the walk ends, the categories are
 * written, then the DevicePort element, and the document is closed.
 */
#include "description/ParameterInfoBuilderXML.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelo/types.h"
#include "wrapper/ErrorCodes.h"

namespace {

using namespace kelo::errors;

constexpr std::string_view kGenApiNamespace = "http://www.genicam.org/GenApi/Version_1_0";
constexpr std::string_view kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// Register records of direct register access sit directly in this group and
// are never described.
constexpr std::string_view kDirectRegisterAccessGroup = "Direct Register Access";
constexpr std::string_view kRootCategory = "Root";
// Written after every feature; hosts expect exactly these two bytes.
constexpr std::string_view kFeatureTerminator = "\n\r";

// Null becomes an empty view, so a missing label or name writes nothing; building a string_view
// from a null pointer is undefined.
std::string_view text(const char* s) { return s != nullptr ? std::string_view(s) : std::string_view(); }

template <typename T>
void appendNumber(std::string& out, T value) {
    char digits[32];
    // to_chars writes no terminator; its ptr marks the end of the digits, so exactly the written
    // characters are appended. 32 bytes hold any 64-bit integer.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// As printf's %.12g writes it, independent of the locale.
void appendDouble(std::string& out, double value) {
    char digits[32];
    // General format with 12 significant digits: 0.1 is written as "0.1" and 1e20 as "1e+20",
    // whatever the locale's decimal sign.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 12).ptr);
}

void appendLine(std::string& out, std::string_view line) {
    out += line;
    out += '\n';
}

// A category and the names of its features, in order of addition
// (duplicates kept).
struct Category {
    std::string name;
    std::vector<std::string> features;
};

// Writes the form of one parameter kind into the document.
class ParameterInfoGeneratorXML {
public:
    explicit ParameterInfoGeneratorXML(std::string& out) : out(out) {}

    // Integer form: 32-bit limits widened to 64 bits, each with its own
    // sign. A client reads Min, Max and Inc as signed 64-bit numbers: a
    // signed -1 written as its unsigned pattern would reach it as a minimum
    // above every value.
    void infoGenerate(const RegisterInfo& record, int64_t min, int64_t max, int64_t inc) {
        // The filtered name is computed once and reused for the register ("name_Reg"), the feature
        // and its pValue, so the feature points at its own register.
        const std::string name = xmlStringFilter(text(record.name));
        openIntReg(name);
        // Length 4: the value lives in a 32-bit register even though the limits are written as
        // 64-bit numbers.
        infoGenerate(record, 4);
        appendLine(out, "<Sign>Signed</Sign>");
        appendLine(out, "<Endianess>LittleEndian</Endianess>");
        appendLine(out, "</IntReg>");
        out += "<Integer Name='";
        out += name;
        appendLine(out, "'>");
        description(record);
        pValue(name);
        element("Min", min);
        element("Max", max);
        // A zero step writes no Inc element, so limits 0..255 with step 0 give no step, and with
        // step 1 give Inc 1.
        if (inc != 0) element("Inc", inc);
        out += "</Integer>";
    }

    // Float form: no sign and no step.
    void infoGenerate(const RegisterInfo& record, double min, double max) {
        const std::string name = xmlStringFilter(text(record.name));
        out += "<FloatReg Name=\"";
        out += name;
        appendLine(out, "_Reg\">");
        infoGenerate(record, 8);
        appendLine(out, "<Endianess>LittleEndian</Endianess>");
        appendLine(out, "</FloatReg>");
        out += "<Float Name=\"";
        out += name;
        appendLine(out, "\">");
        description(record);
        pValue(name);
        out += "<Min>";
        appendDouble(out, min);
        appendLine(out, "</Min>");
        out += "<Max>";
        appendDouble(out, max);
        appendLine(out, "</Max>");
        out += "</Float>";
    }

    // String form: the register itself is the feature, as long as the
    // longest text a text parameter holds with its terminating zero.
    void infoGenerate(const RegisterInfo& record) {
        out += "<StringReg Name=\"";
        out += xmlStringFilter(text(record.name));
        appendLine(out, "\">");
        description(record);
        infoGenerate(record, KELO_TEXT_MAX_LENGTH + 1);
        out += "</StringReg>";
    }

    // Enumeration form: entries by ascending value.
    void infoGenerate(const RegisterInfo& record, const std::map<int32_t, const char*>& entries) {
        const std::string name = xmlStringFilter(text(record.name));
        out += "<Enumeration Name='";
        out += name;
        appendLine(out, "'>");
        description(record);
        // The map iterates in ascending key order, so entries come out sorted by value whatever
        // order the slots were filled in.
        for (const auto& [value, symbol] : entries) {
            out += "<EnumEntry Name=\"";
            out += xmlStringFilter(symbol);
            appendLine(out, "\">");
            element("Value", value);
            appendLine(out, "</EnumEntry>");
        }
        pValue(name);
        appendLine(out, "</Enumeration>");
        out += '\n';
        // The enumeration's pValue names this unsigned 4-byte register, which is written after the
        // enumeration closes.
        openIntReg(name);
        infoGenerate(record, 4);
        appendLine(out, "<Sign>Unsigned</Sign>");
        appendLine(out, "<Endianess>LittleEndian</Endianess>");
        out += "</IntReg>";
    }

    // Register part shared by the forms.
    void infoGenerate(const RegisterInfo& record, int length) {
        // The record's id serves as the register address; an id of 0 writes no Address element.
        if (record.id != 0) element("Address", record.id);
        element("Length", length);
        static constexpr std::string_view kModes[] = {"", "RO", "WO", "RW"};
        out += "<AccessMode>";
        // Masking with 3 keeps the index in 0..3 for any access word: 1 gives RO, 2 WO, 3 RW, and
        // 0 an empty AccessMode.
        out += kModes[record.access & 3];
        appendLine(out, "</AccessMode>");
        appendLine(out, "<pPort>DevicePort</pPort>");
    }

private:
    void openIntReg(const std::string& name) {
        out += "<IntReg Name=\"";
        out += name;
        appendLine(out, "_Reg\">");
    }

    void description(const RegisterInfo& record) {
        const std::string_view label = text(record.label);
        if (label.empty()) return;
        out += "<Description>";
        out += xmlStringFilter(label);
        appendLine(out, "</Description>");
    }

    void pValue(const std::string& name) {
        out += "<pValue>";
        out += name;
        appendLine(out, "_Reg</pValue>");
    }

    template <typename T>
    void element(std::string_view tag, T value) {
        out += '<';
        out += tag;
        out += '>';
        appendNumber(out, value);
        out += "</";
        out += tag;
        appendLine(out, ">");
    }

    std::string& out;
};

// The state of one build: the document and the category tree the walk
// grows. Every category hangs directly below the root.
class ParameterInfoBuilderXMLPrivate {
public:
    explicit ParameterInfoBuilderXMLPrivate(std::string& out) : out(out), root{std::string(kRootCategory), {}} {}

    // A group's children are visited in slot order with the group as parent, then the walk moves
    // along next. A parameter therefore reaches buildParamDescr with the group that directly holds
    // it, or with null when it sits in the top-level list.
    void processRegisterInfo(const RegisterInfo* record, const RegisterInfo* parent) {
        for (; record != nullptr; record = record->next) {
            if (record->type == RI_GROUP) {
                for (int32_t i = 0; i < record->value.group.childCount; ++i)
                    processRegisterInfo(record->value.group.children[i], record);
            } else {
                buildParamDescr(*record, parent);
            }
        }
    }

    void writeCategories() const {
        // The root is written first and lists every other category as a pFeature. Each category
        // then follows with only its own features.
        writeCategory(root, categories);
        for (const Category& category : categories)
            writeCategory(category, {});
    }

private:
    void buildParamDescr(const RegisterInfo& record, const RegisterInfo* parent) {
        // A parameter outside any group belongs to the root category.
        const std::string_view parentLabel = parent != nullptr ? text(parent->label) : std::string_view();
        // An unpublished record, or one whose group is Direct Register Access, writes nothing and
        // adds no category entry.
        if (record.published == 0 || parentLabel == kDirectRegisterAccessGroup) return;
        ParameterInfoGeneratorXML generator(out);
        const RegisterInfoValue& v = record.value;
        switch (record.type) {
        // Widening keeps each value's own sign: an unsigned max of 4294967295 stays positive and a
        // signed -1 stays -1.
        case RI_UINT: generator.infoGenerate(record, int64_t{v.u32.min}, int64_t{v.u32.max}, int64_t{v.u32.inc}); break;
        case RI_INT: generator.infoGenerate(record, int64_t{v.i32.min}, int64_t{v.i32.max}, int64_t{v.i32.inc}); break;
        case RI_DOUBLE: generator.infoGenerate(record, v.dbl.min, v.dbl.max); break;
        case RI_STRING: generator.infoGenerate(record); break;
        case RI_ENUM: {
            // A later slot with the same value replaces the earlier name.
            std::map<int32_t, const char*> entries;
            // Slots without a name, such as those addInfoEnum left empty, are skipped. Slots (A,1)
            // then (B,1) leave only B at value 1.
            for (int32_t i = 0; i < v.enumeration.entryCount; ++i)
                if (v.enumeration.entryNames[i] != nullptr)
                    entries[v.enumeration.entryValues[i]] = v.enumeration.entryNames[i];
            generator.infoGenerate(record, entries);
            break;
        }
        default: return;  // arrays and 64-bit integers are not described
        }
        // Reached only for a written form; the default case returns first, so arrays and 64-bit
        // integers get no category entry.
        addFeatureToCategory(parentLabel, text(record.name));
        out += kFeatureTerminator;
    }

    void addFeatureToCategory(std::string_view categoryLabel, std::string_view parameterName) {
        // Filtering twice drops a leading character that the first pass kept only because it was
        // not first: "9_x" becomes "_x" and then "x".
        std::string feature = xmlNameFilter(xmlNameFilter(parameterName));
        if (categoryLabel.empty()) {
            root.features.push_back(std::move(feature));
            return;
        }
        std::string name = xmlNameFilter(categoryLabel);
        // try_emplace assigns the next index only to a name not seen before. Categories thus keep
        // first-seen order, and labels that filter to the same name share one category.
        auto [slot, created] = categoryByName.try_emplace(name, categories.size());
        if (created) categories.push_back(Category{std::move(name), {}});
        categories[slot->second].features.push_back(std::move(feature));
    }

    void writeCategory(const Category& category, const std::vector<Category>& children) const {
        out += "<Category Name='";
        out += category.name;
        out += "' ";
        // Only a category named like the root gets the Standard namespace attribute.
        if (category.name == kRootCategory) out += "NameSpace='Standard'";
        appendLine(out, " >");
        for (const Category& child : children)
            pFeature(child.name);
        for (const std::string& feature : category.features)
            pFeature(feature);
        appendLine(out, "</Category>");
    }

    void pFeature(const std::string& name) const {
        out += "<pFeature>";
        out += name;
        appendLine(out, "</pFeature>");
    }

    std::string& out;
    Category root;
    std::vector<Category> categories;  // the root's children, in order of creation
    std::unordered_map<std::string, size_t> categoryByName;
};

}  // namespace

std::string xmlStringFilter(std::string_view text) {
    std::string filtered;
    // The input size is a lower bound; each escape lengthens the output and the string grows past
    // it.
    filtered.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"': filtered += "&quot;"; break;
        case '&': filtered += "&amp;"; break;
        case '\'': filtered += "&apos;"; break;
        case '<': filtered += "&lt;"; break;
        case '>': filtered += "&gt;"; break;
        default: filtered += c;
        }
    }
    return filtered;
}

// The position tested is the input's, not the output's: "3D Gain_1" becomes "DGain_1", and "3_a"
// becomes "_a" because '_' is at input position 1.
std::string xmlNameFilter(std::string_view text) {
    std::string filtered;
    filtered.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digitOrUnderscore = (c >= '0' && c <= '9') || c == '_';
        if (letter || (i > 0 && digitOrUnderscore)) filtered += c;
    }
    return filtered;
}

ParameterInfoBuilderXML::ParameterInfoBuilderXML(const RegisterInfo* head, const char* modelName)
    : head(head), modelName(text(modelName)) {}

std::string ParameterInfoBuilderXML::build() const {
    std::string out;
    // Reserves 64 KiB up front so a typical document needs few reallocations; larger documents
    // still grow the string.
    out.reserve(64 * 1024);
    appendLine(out, R"(<?xml version="1.0" encoding="utf-8"?>)");
    out += '\n';
    appendLine(out, "<RegisterDescription");
    const auto attribute = [&out](std::string_view name, std::string_view value) {
        out += name;
        out += "=\"";
        out += value;
        out += '"';
    };
    attribute("ModelName", xmlStringFilter(modelName));
    out += '\n';
    // Written in table order, one attribute per line after the model name.
    static constexpr std::string_view kFixedAttributes[][2] = {
        {"VendorName", "Kelomar"},   {"StandardNameSpace", "None"},  {"SchemaMajorVersion", "1"},
        {"SchemaMinorVersion", "0"}, {"SchemaSubMinorVersion", "1"}, {"MajorVersion", "1"},
        {"MinorVersion", "0"},       {"SubMinorVersion", "0"},       {"ProductGuid", "0"},
        {"VersionGuid", "0"},        {"xmlns", kGenApiNamespace},    {"xmlns:xsi", kSchemaInstanceNamespace},
    };
    for (const auto& [name, value] : kFixedAttributes) {
        attribute(name, value);
        out += '\n';
    }
    // The schema location pairs the GenApi namespace with the schema file name, separated by a
    // space.
    attribute("xsi:schemaLocation", std::string(kGenApiNamespace) + " GenApiSchema_Version_1_0.xsd");
    appendLine(out, ">");

    ParameterInfoBuilderXMLPrivate walk(out);
    walk.processRegisterInfo(head, nullptr);
    walk.writeCategories();

    // This is the port that every register's pPort names.
    appendLine(out, R"(<Port Name="DevicePort"></Port>)");
    appendLine(out, "</RegisterDescription>");
    return out;
}

int writeParameterInfoXML(const RegisterInfo* head, const char* modelName, char* buffer, size_t* size) {
    // The checks run in a fixed order: null size first, then a zero-size buffer, and only then the
    // tree. A zero-size buffer is therefore refused even when there is no tree.
    if (size == nullptr) return kErrInvalidParameter;
    if (buffer != nullptr && *size == 0) return kErrBufferTooSmall;
    if (head == nullptr) return kErrNoMapping;
    // Made anew on every call, the size query included, so limits and access
    // words rewritten since the last call are current.
    const std::string document = ParameterInfoBuilderXML(head, modelName).build();
    const size_t length = document.size();
    if (buffer == nullptr) {
        *size = length + 1;
        return 0;
    }
    // The buffer needs room for the text and its zero: a 100-byte document needs *size of at least
    // 101.
    if (*size <= length) return kErrBufferTooSmall;
    std::memcpy(buffer, document.data(), length);
    // Zeroes every byte from the end of the text up to *size, the terminator included, so the rest
    // of the caller's buffer holds no stale bytes.
    std::memset(buffer + length, 0, *size - length);
    *size = length + 1;
    return 0;
}
