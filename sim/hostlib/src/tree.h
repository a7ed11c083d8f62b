// The host's description of a design's parameters: RegisterInfo groups from
// the parameters' group paths, newest top-level group first.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "kelo/register_info.h"
#include "store.h"

namespace kelo::sim::host {

class DesignTree {
public:
    explicit DesignTree(const ParameterStore& store);
    DesignTree(const DesignTree&) = delete;
    DesignTree& operator=(const DesignTree&) = delete;

    RegisterInfo* head() const { return head_; }

private:
    RegisterInfo* record(int32_t type, std::string_view label);
    char* copy(std::string_view text);

    RegisterInfo* head_ = nullptr;
    std::vector<std::unique_ptr<RegisterInfo>> records_;
    std::vector<std::unique_ptr<char[]>> texts_;
    std::vector<std::unique_ptr<RegisterInfo*[]>> children_;
};

}  // namespace kelo::sim::host
