/*
 * Serves the packet protocol: ProcessRequest copies a request into an answer, lets ServeSet or
 * ServeRun act on the simulated instrument, and sends the result. XR_SET answers carry the
 * settings as the instrument accepted them. XR_RUN leaves its levels in channelA_, channelB_ and
 * channelR_, from which BuildAnswer and FillSweep make the body. In synchronisation mode the
 * header goes out at once, while the body waits until ReleaseSyncAnswer builds it from the channel
 * vectors as they then stand.
 */
#include "emulator/device_emulator.h"

#include "emulator/swr_gfc_approximator.h"
#include "link/HardWareParametr.h"
#include "platform/paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace emu {

namespace {

constexpr char kPointsMessage[] = "Не удалось прочитать данные из файла";

approximation_data LoadPoints(const std::filesystem::path& path)
{
    approximation_data points;
    std::string message;
    if (!LoadApproximationPoints(path, points, message))
        throw std::runtime_error(message);
    // Two points are the least accepted; an empty but readable file ends here with the same
    // message as an unreadable one.
    if (points.size() < 2)
        throw std::runtime_error(kPointsMessage);
    return points;
}

// A count read from a parameter image as an integer, truncated and held within int.
int ToInt(double value)
{
    // clamp passes NaN through, and converting NaN to int is undefined.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

// A detector code as the int32 of a sweep point: truncated toward zero, held within int32.
std::int32_t ToCode(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<std::int32_t>(
        std::clamp(std::trunc(value), double(std::numeric_limits<std::int32_t>::min()),
                   double(std::numeric_limits<std::int32_t>::max())));
}

// Least significant byte first, whatever the host's byte order. The unsigned copy makes negative
// values shift as plain bits: -2 becomes FE FF FF FF.
void WriteInt32(std::uint8_t* bytes, std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

// The parameter image a served XR_SET request carries, by identifier and the header's flags;
// nothing for a request the instrument echoes unchanged.
std::optional<ParameterLayout> ImageLayout(std::uint16_t id, std::uint8_t flagA, std::uint8_t flagB,
                                           bool syncAllowed)
{
    // An empty result makes ServeSet leave the request's bytes as they are. For P_RF_OUT, FlagA is
    // itself the number of values, 2 for a fixed power and 4 for a range; for P_FREQUENCY it is 1
    // or 3.
    switch (id) {
    case P_FREQUENCY:
        if (flagA == 3)
            return flagB == 0x40 ? L_FREQUENCY : L_FREQUENCY_WIDE;
        if (flagA == 1 && (flagB == 0x40 || flagB == 0x60))
            return ParameterLayout{P_FREQUENCY, 1, FormatSize(flagB), 0};
        return std::nullopt;
    case P_AVERAGING:
        return L_AVERAGING;
    case P_SYNC_IN:
        return syncAllowed ? std::optional(L_SYNC_IN) : std::nullopt;
    case P_RF_OUT:
        if ((flagA == 2 || flagA == 4) && (flagB == 0x21 || flagB == 0x42))
            return ParameterLayout{P_RF_OUT, flagA, FormatSize(flagB), FormatFractional(flagB)};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A range written as start, points and step (from value `first` on): clamped by `set`
// (start, stop, points), then written back with the step the clamped range has.
template <class Setter>
void ServeRange(HardWareParametr& image, int first, Setter set)
{
    double start = image.GetValue(first);
    int points = ToInt(image.GetValue(first + 1));
    const double step = image.GetValue(first + 2);
    // The last point lies points - 1 steps from the start: start 100, 5 points and step 10 give
    // stop 140. If `set` lowers stop to 120, the step written back is 20 / 4 = 5.
    double stop = (double(points) - 1) * step + start;
    set(start, stop, points);
    image.SetValue(first, start);
    image.SetValue(first + 1, points);
    // A single point has no step, and points - 1 would be a zero divisor, so 1.0 is written
    // instead.
    image.SetValue(first + 2, points > 1 ? (stop - start) / (points - 1) : 1.0);
}

void Send(ClientLink& client, const DevCommand& answer, bool withHeader)
{
    if (withHeader) {
        const HeaderBytes header = EncodeHeader(answer.header);
        client.Send(header);
    }
    client.Send({answer.Body(), std::min<size_t>(answer.header.Length, size_t(answer.Capacity()))});
}

} // namespace

EmulatorTables LoadEmulatorTables(const std::filesystem::path& reflection,
                                  const std::filesystem::path& transmission,
                                  const std::filesystem::path& detector)
{
    EmulatorTables tables;
    tables.reflection = LoadPoints(reflection);
    tables.transmission = LoadPoints(transmission);
    std::string message;
    if (tables.detector.LoadCalibrationTable(detector, message) != 0)
        throw std::runtime_error(message);
    return tables;
}

EmulatorTables LoadEmulatorTables()
{
    const std::filesystem::path folder = platform::ProgramDir();
    return LoadEmulatorTables(folder / "data/swr.dat", folder / "data/gfc.dat", folder / "Data/Calibr.prn");
}

device_emulator::device_emulator(bool syncAllowed, const EmulatorTables& tables,
                                 MeasuringClock& clock, RandomSource random)
    : detector_(tables.detector), clock_(clock), syncAllowed_(syncAllowed)
{
    if (tables.detector.Levels().empty())
        throw std::invalid_argument("device_emulator: the detector table is empty");
    auto transmission = std::make_unique<swr_gfc_approximator>(tables.transmission, random);
    auto reflection = std::make_unique<swr_gfc_approximator>(tables.reflection, random);
    // Taken before the move: moving the unique_ptr hands over the object without relocating it, so
    // the reference stays valid while the new owner keeps it. The transmission approximator thus
    // also serves as the third channel.
    approximator_base& channelR = *transmission;
    emulator_ = std::make_unique<emulator>(std::move(transmission), std::move(reflection),
                                           channelR, clock);
}

DevCommand device_emulator::BuildAnswer(const DevCommand& request) const
{
    DevCommand answer(kAnswerCapacity);
    answer.header = request.header;
    const int length = std::min({int(request.header.Length), request.Capacity(), kAnswerCapacity});
    std::memcpy(answer.Body(), request.Body(), size_t(length));
    if (request.header.Command == XR_RUN)
        FillSweep(answer);
    return answer;
}

void device_emulator::FillSweep(DevCommand& answer) const
{
    // The fractional format carries codes in units of 1/256: 12.5 is sent as 3200, while the
    // integer format truncates it to 12.
    const double scale = answer.header.FlagB == RUN_FORMAT_FRACTIONAL ? 256 : 1;
    const size_t points = channelA_.size();
    const auto client = lastSweepClient_.lock();
    for (size_t i = 0; i < points; ++i) {
        if (!client || !client->IsOpen())
            break;
        std::uint8_t* point = answer.Body() + SWEEP_POINT_SIZE * i;
        WriteInt32(point, ToCode(detector_.LevelToCode(channelA_[i]) * scale));
        WriteInt32(point + 4, ToCode(detector_.LevelToCode(channelB_[i]) * scale));
        WriteInt32(point + 8, ToCode(detector_.LevelToCode(channelR_[i]) * scale));
    }
    const size_t status = SWEEP_POINT_SIZE * points;
    answer.Body()[status] = 0;
    answer.Body()[status + 1] = 0;
    answer.header.Length = static_cast<std::uint16_t>(status + SWEEP_STATUS_SIZE);
}

void device_emulator::ProcessRequest(const DevCommand& request,
                                     const std::shared_ptr<ClientLink>& client, bool& syncMode,
                                     std::int32_t injected)
{
    DevCommand answer(kAnswerCapacity);
    answer.header = request.header;
    answer.header.Status = XR_NO_ERROR;
    const int length = std::min({int(request.header.Length), request.Capacity(), kAnswerCapacity});
    std::memcpy(answer.Body(), request.Body(), size_t(length));
    answer.header.Length = static_cast<std::uint16_t>(length);

    std::int16_t prepared = XR_NO_ERROR;
    switch (request.header.Command) {
    case XR_RESET:
        break;
    case XR_SET:
        ServeSet(answer);
        break;
    case XR_RUN:
        ServeRun(request, client);
        break;
    default:
        prepared = XR_UNKNOWN_COMMAND;
        break;
    }
    // Read after serving, since a P_SYNC_IN request changes it.
    syncMode = syncMode_;
    // An injected code outranks the prepared status but does not undo the work done above. -32756
    // fits 16 bits and arrives unchanged.
    answer.header.Status =
        injected != 0 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(injected)) : prepared;

    if (request.header.Command != XR_RUN) {
        Send(*client, answer, true);
        return;
    }
    // Any FlagB other than fractional is answered as integer, matching the scale of 1 that
    // FillSweep picks for it.
    if (answer.header.FlagB != RUN_FORMAT_FRACTIONAL)
        answer.header.FlagB = RUN_FORMAT_INTEGER;
    // Counted from the channels because the header goes out before the body is built; FillSweep
    // arrives at the same figure. Three points give 3 × 12 + 2 = 38.
    answer.header.Length =
        static_cast<std::uint16_t>(SWEEP_POINT_SIZE * channelA_.size() + SWEEP_STATUS_SIZE);
    const HeaderBytes header = EncodeHeader(answer.header);
    client->Send(header);
    if (!syncMode_)
        Send(*client, BuildAnswer(answer), false);
}

// Rewrites the answer in place. The early returns leave it an echo of the request: for a body
// without a whole identifier, a layout that is not served, or fewer bytes than the layout needs.
void device_emulator::ServeSet(DevCommand& answer)
{
    const int length = answer.header.Length;
    if (length < 2)
        return;
    const auto id = static_cast<std::uint16_t>(answer.Body()[0] | answer.Body()[1] << 8);
    const auto layout = ImageLayout(id, answer.header.FlagA, answer.header.FlagB, syncAllowed_);
    if (!layout || layout->BodySize() > length)
        return;
    HardWareParametr image(static_cast<std::int16_t>(id), layout->count, layout->size,
                           layout->fractional);
    image.ParseBody({answer.Body(), size_t(length)});
    switch (id) {
    case P_FREQUENCY:
        if (layout->count == 3) {
            ServeRange(image, 0, [this](double& start, double& stop, int& points) {
                emulator_->SetSweepRange(start, stop, points);
            });
        } else {
            double hz = image.GetValue(0);
            emulator_->SetFixedFrequency(hz);
            image.SetValue(0, hz);
        }
        break;
    case P_AVERAGING: {
        int n = ToInt(image.GetValue(0));
        emulator_->SetAveraging(n);
        image.SetValue(0, n);
        break;
    }
    case P_SYNC_IN:
        syncMode_ = image.GetValue(0) != 0;
        // Returns past the rewriting below, so the body goes back as it came.
        return;
    case P_RF_OUT:
        if (layout->count == 4) {
            // The range starts at value 1; value 0 of the image is not touched by the clamping.
            ServeRange(image, 1, [this](double& start, double& stop, int& points) {
                emulator_->SetPowerSweepRange(start, stop, points);
            });
        } else {
            double dbm = image.GetValue(1);
            emulator_->SetFixedPower(dbm);
            image.SetValue(1, dbm);
        }
        break;
    }
    std::vector<std::uint8_t> body = image.BuildBody();
    // Bodies are kept to an even length: 7 bytes become 8.
    if (body.size() % 2 != 0)
        body.push_back(0);
    std::copy(body.begin(), body.end(), answer.Body());
    answer.header.Length = static_cast<std::uint16_t>(body.size());
}

void device_emulator::ServeRun(const DevCommand& request, const std::shared_ptr<ClientLink>& client)
{
    // With a clock that handles events during Wait, other slots may run here, so syncMode_ is read
    // only afterwards.
    clock_.Wait(1);
    emulator_->RunSweep(channelB_, channelA_, channelR_);
    lastSweepClient_ = client;
    if (syncMode_) {
        heldRequest_.reset();
        // The channels hold the sweep's levels, so only the request is kept, for its header and
        // flags.
        heldRequest_.emplace(request);
    }
}

void device_emulator::ReleaseSyncAnswer()
{
    if (!heldRequest_)
        return;
    const DevCommand answer = BuildAnswer(*heldRequest_);
    // Cleared before sending, so a further trigger finds nothing to send.
    heldRequest_.reset();
    // The weak pointer does not keep a client alive; if it is gone, the held answer is dropped.
    if (const auto client = lastSweepClient_.lock())
        Send(*client, answer, false);
}

void device_emulator::ResetSync()
{
    syncMode_ = false;
    heldRequest_.reset();
}

} // namespace emu
