/*
 * Sends the values of a series file to the instrument with XR_SET, from a file the user picks or
 * one a caller names. Both entries lead to one path: load the file, plan the requests, ask if
 * wanted, then send. A memory plan goes out chunk by chunk, each answer awaited before the next
 * chunk, while a table plan sends its first chunk and returns.
 */
#include "client/MemoryWrites.h"

#include "client/DeveloperRequests.h"
#include "client/SeriesFile.h"
#include "client/TableWrites.h"

#include <stdexcept>

namespace client {

namespace {

std::string WhatIsWritten(std::uint16_t id)
{
    // An identifier without a case of its own is called the regulation curve, so a further
    // writable parameter needs a case here or the question names the wrong target.
    switch (id) {
    case P_BOOTROM: return "загрузочное ПЗУ (BOOTROM)";
    case P_EPROM: return "EPROM";
    case P_RAM: return "RAM";
    case P_RF_OUT_LIST: return "список выходных мощностей";
    case P_CALIBR: return "калибровочную таблицу";
    default: return "кривую регулирования";
    }
}

std::string Question(const TablePlan& plan, const std::string& fileName, std::size_t values)
{
    if (!plan.memory)
        return "Записать в прибор " + WhatIsWritten(plan.id) + ": " + std::to_string(values) + " значений из файла " +
               fileName + "?";
    // A memory value counts as two bytes: 100 values are announced as 200 bytes. front() needs a
    // plan with at least one chunk.
    return "Записать в " + WhatIsWritten(plan.id) + " прибора " + std::to_string(2 * values) + " байт с адреса " +
           std::to_string(plan.chunks.front().address) + " из файла " + fileName + "?";
}

std::uint32_t Send(PacketExchange& exchange, const TablePlan& plan, const TableChunk& chunk)
{
    return exchange.SendCommand(XR_SET, plan.valueCount, plan.bytesPerValue, plan.fractionBytes,
                                ParameterBytes(plan.id), chunk.data);
}

// Each chunk waits for its answer; the first that fails ends the write.
void WriteMemory(IToolHost& host, const TablePlan& plan)
{
    IClientView& view = host.View();
    PacketExchange& exchange = host.Exchange();
    host.SetBusy(true);
    for (const TableChunk& chunk : plan.chunks) {
        view.SetText("edROM_RAM_size", std::to_string(chunk.byteCount));
        const std::uint32_t id = Send(exchange, plan, chunk);
        const WaitEnd end = exchange.WaitAnswerTo(id, host.WriteWaitMs());
        const std::string failure = WriteFailure(host, end, XR_SET, plan.id);
        if (failure.empty()) {
            // After success the box shows the address just past the chunk: 128 bytes at 256 give
            // 384. Widening to 64 bits first keeps the sum from wrapping at 32 bits.
            view.SetText("edROM_RAM_address", std::to_string(std::uint64_t{chunk.address} + chunk.byteCount));
            continue;
        }
        view.SetText("edROM_RAM_address", std::to_string(chunk.address));
        host.Restart();
        const std::uint32_t from = plan.chunks.front().address;
        // With the first chunk at 1000 and the failure at 1512, the message gets 512 as the
        // distance covered.
        throw std::runtime_error(WriteStoppedMessage(failure, end, {kWriteIncomplete, from, chunk.address - from}));
    }
    host.SetBusy(false);
}

void Write(IToolHost& host, std::uint16_t id, const std::string& fileName, bool ask)
{
    IClientView& view = host.View();
    Series series;
    if (LoadSeriesFromPrn(view, fileName, series, kNothingWritten) != SeriesLoad::Complete)
        return;
    // Planned before the question, which takes its identifier and start address from the plan.
    const TablePlan plan = PlanTableWrite(id, series, view.Text("edROM_RAM_address"));
    if (ask && !host.AskToWrite(Question(plan, fileName, series.Count()), RequestName(XR_SET, id), plan.memory))
        return;
    if (plan.memory)
        WriteMemory(host, plan);
    else
        Send(host.Exchange(), plan, plan.chunks.front());
}

} // namespace

void btXR_SETTableClick(IToolHost& host, std::uint16_t id)
{
    const std::string fileName = host.View().AskOpenFileName(kSeriesFilter, "prn");
    if (!fileName.empty()) {
        Write(host, id, fileName, true);
        return;
    }
    if (id == P_REGUL_CURVE) {
        const ParameterRequest request = RegulCurveSelectionSet(host.View());
        host.Exchange().SendCommand(XR_SET, request.valueCount, request.bytesPerValue, request.fractionBytes,
                                    ParameterBytes(request.id), request.data);
    }
}

void WriteTableFromFile(IToolHost& host, std::uint16_t id, const std::string& fileName)
{
    Write(host, id, fileName, false);
}

} // namespace client
