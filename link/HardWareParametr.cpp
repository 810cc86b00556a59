/*
 * Keeps a parameter as the very bytes of its packet body, so that sending needs no conversion and
 * a reply is copied over them. GetValue and SetValue convert at each access, through ValueBytes,
 * which checks the index and finds the offset. The methods leave the image's size as the
 * constructor set it.
 */
#include "link/HardWareParametr.h"

#include "link/DevCommand.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

HardWareParametr::HardWareParametr(std::int16_t id, int count, int size, int fractionalBytes)
    : count_(count), size_(size), fractionalBytes_(fractionalBytes)
{
    // Checked before the image is sized; ParseBody also divides by the size, which must not be 0.
    if (count < 0 || size < 1 || size > 8 || fractionalBytes < 0 || fractionalBytes > size)
        throw std::invalid_argument("HardWareParametr: unsupported value layout");
    body_.assign(static_cast<std::size_t>(BodySize()), 0);
    const auto bits = static_cast<std::uint16_t>(id);
    body_[0] = static_cast<std::uint8_t>(bits & 0xFF);
    body_[1] = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t HardWareParametr::GetId() const
{
    return ReadInt16(body_.data());
}

std::uint8_t* HardWareParametr::ValueBytes(int index)
{
    return const_cast<std::uint8_t*>(std::as_const(*this).ValueBytes(index));
}

const std::uint8_t* HardWareParametr::ValueBytes(int index) const
{
    if (index < 0 || index >= count_)
        throw std::out_of_range("HardWareParametr: value index " + std::to_string(index) +
                                " outside 0.." + std::to_string(count_ - 1));
    // The identifier takes the first 2 bytes: value 2 of a 4-byte layout starts at 2 + 2 × 4 = 10.
    return body_.data() + 2 + static_cast<std::size_t>(index) * static_cast<std::size_t>(size_);
}

double HardWareParametr::GetValue(int index) const
{
    return ReadFixedPoint(ValueBytes(index), size_, fractionalBytes_);
}

void HardWareParametr::SetValue(int index, double v)
{
    WriteFixedPoint(v, ValueBytes(index), size_, fractionalBytes_);
}

int HardWareParametr::BodySize() const
{
    return count_ * size_ + 2;
}

std::vector<std::uint8_t> HardWareParametr::BuildBody() const
{
    return body_;
}

void HardWareParametr::ParseBody(std::span<const std::uint8_t> body)
{
    if (body.size() < 2)
        return;
    // Division drops a partly arrived value: 9 bytes at size 4 give (9 − 2) / 4 = 1 value.
    const std::size_t whole = (body.size() - 2) / static_cast<std::size_t>(size_);
    const std::size_t values = std::min(whole, static_cast<std::size_t>(count_));
    std::copy_n(body.begin(), 2 + values * static_cast<std::size_t>(size_), body_.begin());
}
