/*
 * Stores, grows and frees the notes of a vector whose byte array holds either the notes themselves
 * or the address of a heap block. The capacity alone tells which: up to kInline means inline,
 * above it a block. Every change of storage has to keep bytes and capacity in step; reserve
 * allocates and Release frees.
 */
#include "corpus/note_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tesselo::corpus {

static_assert(sizeof(NoteList) == NoteList::kInline * sizeof(NoteRecord) + 4);

NoteRecord* NoteList::Heap() const {
    NoteRecord* notes = nullptr;
    std::memcpy(&notes, storage_, sizeof notes);
    return notes;
}

void NoteList::SetHeap(NoteRecord* notes) { std::memcpy(storage_, &notes, sizeof notes); }

// Copying the raw bytes carries over inline notes and a block's address alike; resetting the other
// list's capacity keeps its destructor from freeing the block taken over.
NoteList::NoteList(NoteList&& other) noexcept : size_(other.size_), capacity_(other.capacity_) {
    std::memcpy(storage_, other.storage_, sizeof storage_);
    other.size_ = 0;
    other.capacity_ = kInline;
}

NoteList& NoteList::operator=(const NoteList& other) {
    if (this != &other) {
        assign(other.begin(), other.end());
    }
    return *this;
}

NoteList& NoteList::operator=(NoteList&& other) noexcept {
    if (this != &other) {
        Release();
        size_ = other.size_;
        capacity_ = other.capacity_;
        std::memcpy(storage_, other.storage_, sizeof storage_);
        other.size_ = 0;
        other.capacity_ = kInline;
    }
    return *this;
}

void NoteList::Release() {
    if (OnHeap()) {
        delete[] Heap();
    }
    capacity_ = kInline;
}

void NoteList::reserve(std::size_t n) {
    if (n <= capacity_) {
        return;
    }
    if (n > std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("a neume of more than 65535 notes");
    }
    auto* notes = new NoteRecord[n];
    std::copy(begin(), end(), notes);
    // The notes are copied out before this, since Release may free them and SetHeap overwrites
    // inline ones. The capacity comes last, as it marks the storage as a block.
    Release();
    SetHeap(notes);
    capacity_ = static_cast<std::uint16_t>(n);
}

void NoteList::resize(std::size_t n) {
    reserve(n);
    // Slots past the size may still hold notes from before a clear or pop_back, so they are reset.
    for (std::size_t k = size_; k < n; ++k) {
        data()[k] = NoteRecord{};
    }
    size_ = static_cast<std::uint16_t>(n);
}

NoteRecord& NoteList::emplace_back() {
    if (size_ == capacity_) {
        if (capacity_ == std::numeric_limits<std::uint16_t>::max()) {
            throw std::length_error("a neume of more than 65535 notes");
        }
        // The capacity goes 3, 6, 12 and so on to 49152, whose double is cut to 65535.
        reserve(std::min<std::size_t>(std::size_t{capacity_} * 2,
                                      std::numeric_limits<std::uint16_t>::max()));
    }
    NoteRecord& note = data()[size_++];
    note = NoteRecord{};
    return note;
}

void NoteList::assign(const NoteRecord* first, const NoteRecord* last) {
    const auto n = static_cast<std::size_t>(last - first);
    if (n > capacity_) {
        // The old notes are not kept: no copy of them into the new block.
        Release();
        // With size 0, reserve copies nothing out of the released storage, and the list is empty
        // if it throws.
        size_ = 0;
        reserve(n);
    }
    std::copy(first, last, data());
    size_ = static_cast<std::uint16_t>(n);
}

bool operator==(const NoteList& a, const NoteList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace tesselo::corpus
