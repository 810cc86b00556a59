#pragma once
// The wire image of one instrument parameter: identifier, number of values, bytes per value and
// fractional bytes, and the values as little-endian fixed-point bytes. It builds the parameter
// body of XR_SET and XR_GET packets (identifier, then the values) and parses reply bodies back.
#include <cstdint>
#include <span>
#include <vector>

class HardWareParametr {
public:
    // `size` is the bytes per value (1..8) including `fractionalBytes` (0..size); the values
    // start at 0. Throws std::invalid_argument for a layout outside these bounds.
    HardWareParametr(std::int16_t id, int count, int size, int fractionalBytes);
    virtual ~HardWareParametr() = default;

    // The value at index as a number: two's complement when the value has fractional bytes,
    // unsigned otherwise. Throws std::out_of_range for an index outside the values.
    double GetValue(int index) const;
    // Stores v × 256^fractional bytes rounded to the nearest integer (halves away from zero);
    // bytes above the value's size are dropped. Throws std::out_of_range like GetValue.
    void SetValue(int index, double v);

    // Identifier (2 bytes, little-endian), then every value's bytes in index order; the span is
    // the object's own image, valid until it changes.
    std::span<const std::uint8_t> Body() const { return body_; }
    std::vector<std::uint8_t> BuildBody() const;
    // Reads the identifier and the values from a body laid out as BuildBody lays it out, using
    // this object's own count and size. Only the bytes that arrived are read: a value whose bytes
    // are not all in `body` (and the identifier, below 2 bytes) keeps what it held.
    void ParseBody(std::span<const std::uint8_t> body);
    // count × size + 2.
    int BodySize() const;

    // The count as sent in FlagA (its low 8 bits) and the format as sent in FlagB
    // (size × 16 + fractional bytes).
    std::uint8_t GetCount() const { return static_cast<std::uint8_t>(count_); }
    std::uint8_t GetFormat() const { return static_cast<std::uint8_t>(size_ * 16 + fractionalBytes_); }

    std::int16_t GetId() const;
    int GetValueCount() const { return count_; }
    int GetSize() const { return size_; }
    int GetFractionalBytes() const { return fractionalBytes_; }

private:
    std::uint8_t* ValueBytes(int index);
    const std::uint8_t* ValueBytes(int index) const;

    int count_;
    int size_;
    int fractionalBytes_;
    // The body as it goes out: the identifier, then count × size bytes, value after value.
    std::vector<std::uint8_t> body_;
};
