#include "vm/rule.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>

#include "base/failure.hpp"
#include "vorn/write_text.hpp"

namespace vorn_vm {

namespace {

// The name table of Note [interpreted rule names]: pages of slots, allocated when first
// needed and kept for the process's life, so a reader never sees storage move. A slot is
// written only while nobody may read it (before its run is handed out, after it is returned).
constexpr std::size_t slot_count = std::size_t{1} << 16;
constexpr std::size_t page_size = 256;
constexpr std::size_t page_count = slot_count / page_size;

using Page = std::array<std::string, page_size>;

struct NameTable {
    std::array<std::atomic<Page*>, page_count> pages{};
    std::mutex lock;
    // The runs handed out, as [first, first + size), sorted by `first`.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
};

NameTable& table() {
    // Never destroyed: names may be asked for during the destruction of other statics.
    static NameTable* const instance = new NameTable;
    return *instance;
}

std::string& slot(NameTable& names, std::size_t index) {
    std::atomic<Page*>& page = names.pages[index / page_size];
    Page* storage = page.load(std::memory_order_acquire);
    if (storage == nullptr) {
        storage = new Page;  // under the table's lock: no one else allocates it
        page.store(storage, std::memory_order_release);
    }
    return (*storage)[index % page_size];
}

// The first gap of `size` free slots (first fit), or `slot_count` if there is none.
std::size_t find_gap(const NameTable& names, std::size_t size) {
    std::size_t next = 0;
    for (const auto& [first, length] : names.runs) {
        if (first - next >= size) {
            return next;
        }
        next = first + length;
    }
    return slot_count - next >= size ? next : slot_count;
}

}  // namespace

std::string_view rule_name(Rule rule) noexcept {
    const Page* page = table().pages[rule.id / page_size].load(std::memory_order_acquire);
    return page == nullptr ? std::string_view() : std::string_view((*page)[rule.id % page_size]);
}

std::ostream& operator<<(std::ostream& out, Rule rule) {
    return vorn::write_text(out, rule_name(rule));
}

RuleNames::RuleNames(const std::vector<std::string>& names) {
    if (names.empty()) {
        return;
    }
    NameTable& shared = table();
    const std::lock_guard<std::mutex> guard(shared.lock);
    const std::size_t first = find_gap(shared, names.size());
    if (first == slot_count) {
        throw vorn_base::Failure(
            "too many interpreted rules at once: at most 65536 rules can "
            "be loaded together");
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        slot(shared, first + i) = names[i];
    }
    const auto at = std::lower_bound(shared.runs.begin(), shared.runs.end(),
                                     std::make_pair(first, std::size_t{0}));
    shared.runs.insert(at, {first, names.size()});
    first_ = first;
    size_ = names.size();
}

RuleNames::RuleNames(RuleNames&& other) noexcept : first_(other.first_), size_(other.size_) {
    other.size_ = 0;
}

RuleNames& RuleNames::operator=(RuleNames&& other) noexcept {
    if (this != &other) {
        release();
        first_ = other.first_;
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

RuleNames::~RuleNames() {
    release();
}

void RuleNames::release() noexcept {
    if (size_ == 0) {
        return;
    }
    NameTable& shared = table();
    const std::lock_guard<std::mutex> guard(shared.lock);
    for (std::size_t i = 0; i < size_; ++i) {
        // Freeing the text: a name asked for through a stale rule reads as empty.
        std::string().swap(slot(shared, first_ + i));
    }
    const auto at = std::lower_bound(shared.runs.begin(), shared.runs.end(),
                                     std::make_pair(first_, std::size_t{0}));
    shared.runs.erase(at);
    size_ = 0;
}

}  // namespace vorn_vm
