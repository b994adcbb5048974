#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "corpus/widths.h"

namespace tesselo::corpus {

// One note of a neume.
struct NoteRecord {
    Integer Index = 0;   // 1-based position within the neume; 0 in catalogue templates
    Integer Relpos = 0;  // index into RelposCodes; -1 in templates for an unknown code character
    Integer Length = 0;  // index into LengthCodes
    std::int32_t Letter = 0;  // code point of the letter after the length code; 0 when none
    bool operator==(const NoteRecord&) const = default;
};

// The notes of a neume: a vector that holds up to kInline notes in itself, so that
// the neumes of a chant (nearly all of one to three notes) need no block of their own
// on the heap each.
class NoteList {
public:
    static constexpr std::size_t kInline = 3;
    using value_type = NoteRecord;
    using iterator = NoteRecord*;
    using const_iterator = const NoteRecord*;

    NoteList() = default;
    NoteList(std::initializer_list<NoteRecord> notes) { assign(notes.begin(), notes.end()); }
    NoteList(const std::vector<NoteRecord>& notes) {
        assign(notes.data(), notes.data() + notes.size());
    }
    NoteList(const NoteList& other) { assign(other.begin(), other.end()); }
    NoteList(NoteList&& other) noexcept;
    NoteList& operator=(const NoteList& other);
    NoteList& operator=(NoteList&& other) noexcept;
    NoteList& operator=(std::initializer_list<NoteRecord> notes) {
        assign(notes.begin(), notes.end());
        return *this;
    }
    ~NoteList() { Release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    NoteRecord* data() { return OnHeap() ? Heap() : reinterpret_cast<NoteRecord*>(storage_); }
    const NoteRecord* data() const {
        return OnHeap() ? Heap() : reinterpret_cast<const NoteRecord*>(storage_);
    }
    NoteRecord& operator[](std::size_t k) { return data()[k]; }
    const NoteRecord& operator[](std::size_t k) const { return data()[k]; }
    NoteRecord& front() { return data()[0]; }
    const NoteRecord& front() const { return data()[0]; }
    NoteRecord& back() { return data()[size_ - 1]; }
    const NoteRecord& back() const { return data()[size_ - 1]; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }

    void reserve(std::size_t n);
    void resize(std::size_t n);
    void clear() { size_ = 0; }
    void push_back(const NoteRecord& note) { emplace_back() = note; }
    NoteRecord& emplace_back();
    void pop_back() { --size_; }
    void assign(const NoteRecord* first, const NoteRecord* last);

    friend bool operator==(const NoteList& a, const NoteList& b);

private:
    bool OnHeap() const { return capacity_ > kInline; }
    // The block on the heap, whose address the storage holds once the notes outgrow it.
    NoteRecord* Heap() const;
    void SetHeap(NoteRecord* notes);
    void Release();

    // The notes themselves, or the address of their block: the size and capacity
    // follow in the room that a union with a pointer would leave as padding.
    alignas(NoteRecord*) unsigned char storage_[kInline * sizeof(NoteRecord)] = {};
    std::uint16_t size_ = 0;
    std::uint16_t capacity_ = kInline;
};

}  // namespace tesselo::corpus
