// The pack transport of the master/worker scheme: one pack (a run of 8-byte
// doubles) goes as one point-to-point message of bytes under a tag, the
// index of a task (0 for the finish message or a failed task's answer).
//
// The routines SendMPIPakke and MottaMPIPakke work through a small
// transport interface: the MPI transport over the world communicator, which
// the process uses unless another is installed, and a scripted transport in
// one process for tests of the scheme's ordering. A failed send or receive
// is not passed over: it is error 5 in the error list and ends the run
// through the stop hook, which aborts the other processes, so that nobody
// waits for a message that cannot come.
#pragma once

#include <mpi.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vardolin {

// Error code of a failed send or receive.
inline constexpr std::int32_t kFeilPakketransport = 5;

// The state of the last transport call of the process (Norwegian: MPI
// status): the source and tag of the last receive and the error code of
// the last call, each overwritten by the next call. Callers read source and
// tag through the routines' out arguments.
struct MPIStatusRecord {
  int Kilde = 0;
  int Merke = 0;
  int Feilkode = 0;
};
extern MPIStatusRecord MPIStatus;

// What a receive brought (filled also when it failed, as far as known).
struct Mottak {
  int kilde = -1;           // sending process
  int merke = 0;            // tag
  std::int64_t antall = 0;  // doubles written into the pack
};

// A way of moving packs between the processes of one run.
class Pakketransport {
 public:
  virtual ~Pakketransport() = default;
  // Sends `pakke` whole to `mottaker` under `merke`. Returns 0 or the
  // transport's non-zero error code.
  virtual int send(int mottaker, int merke, std::span<const double> pakke) = 0;
  // Receives one message of at most pakke.size() doubles into the start of
  // `pakke`, from process `fra` or from any process when `fra` is negative,
  // with any tag. A shorter message leaves the rest of `pakke` as it was.
  // Returns 0 or the transport's non-zero error code (a longer message
  // included).
  virtual int receive(int fra, std::span<double> pakke, Mottak& mottak) = 0;
  // Starts sending `pakke` to `mottaker` under `merke` and may return
  // before the message has left; the pack may be reused at once. Messages
  // to one process keep their order. By default the same as send.
  virtual int send_uten_vent(int mottaker, int merke, std::span<const double> pakke) {
    return send(mottaker, merke, pakke);
  }
  // Starts sending `pakke` to `mottaker` under `merke` straight from the
  // caller's memory, which the caller leaves unchanged until ferdig(id)
  // reports the send complete; `id` gets the send's handle (-1: complete
  // at return). Messages to one process keep their order, also among
  // those of send_uten_vent. By default the same as send.
  virtual int send_fra_egen(int mottaker, int merke, std::span<const double> pakke, int& id) {
    id = -1;
    return send(mottaker, merke, pakke);
  }
  // Sets `er_ferdig` when send `id` of send_fra_egen is complete (always
  // for a negative id); the handle is then free. Returns 0 or the
  // transport's error code.
  virtual int ferdig(int id, bool& er_ferdig) {
    (void)id;
    er_ferdig = true;
    return 0;
  }
  // Completes every send that send_uten_vent or send_fra_egen started.
  // Returns 0 or the first failure's code.
  virtual int fullfor() { return 0; }
};

// The MPI transport: one message of MPI_BYTE on the world communicator, 8
// bytes per double in native order. send and receive block until the
// message is sent (the pack may be reused) or received; while they wait
// they do not poll at full speed: they give the processor away between
// tests of the request from the first test on (no spinning phase, so a
// waiting process that shares a core with a working one takes little of
// it), and sleep briefly after a long wait. send_uten_vent copies the pack into a buffer whose earlier
// send is complete (one more buffer when none is; buffers are kept for
// later messages) and starts the send from there; fullfor completes them
// all. So the master need not wait while a worker takes in a large task
// pack. During its own calls errors come back as codes instead of
// aborting; the communicator's handler is restored afterwards. Without
// running MPI every call fails.
class MPIPakketransport final : public Pakketransport {
 public:
  int send(int mottaker, int merke, std::span<const double> pakke) override;
  int receive(int fra, std::span<double> pakke, Mottak& mottak) override;
  int send_uten_vent(int mottaker, int merke, std::span<const double> pakke) override;
  int send_fra_egen(int mottaker, int merke, std::span<const double> pakke, int& id) override;
  int ferdig(int id, bool& er_ferdig) override;
  int fullfor() override;

 private:
  // The open sends of send_fra_egen, indexed by handle (MPI_REQUEST_NULL:
  // a free handle).
  std::vector<MPI_Request> egne_;
  struct Utgaaende;  // the buffers and open sends of one receiving process
  struct UtgaaendeSletter {
    void operator()(std::vector<Utgaaende>* u) const;
  };
  std::unique_ptr<std::vector<Utgaaende>, UtgaaendeSletter> utgaaende_;
};

// A scripted transport inside one process, seen from one process number.
// Received messages come from the queue `innboks` in order; each send is
// recorded in `sendt` and then shown to `ved_sending`, which may answer by
// appending to the queue. A receive from an empty queue, or of a message
// longer than the pack, fails with kSkriptFeil instead of waiting, and so
// does a send or receive while its injected failure count is above 0
// (each failure uses one count).
class SkriptPakketransport final : public Pakketransport {
 public:
  static constexpr int kSkriptFeil = 99;
  struct Melding {
    int prosess = 0;  // sender (queued) or receiver (sent)
    int merke = 0;
    std::vector<double> innhold;
  };
  std::deque<Melding> innboks;
  std::vector<Melding> sendt;
  std::function<void(const Melding&, SkriptPakketransport&)> ved_sending;
  int sendefeil = 0;
  int mottaksfeil = 0;

  int send(int mottaker, int merke, std::span<const double> pakke) override;
  int receive(int fra, std::span<double> pakke, Mottak& mottak) override;
};

// The transport of the process: the installed one, else the MPI transport.
Pakketransport& pakketransport();
// Installs `t` (nullptr: back to the MPI transport); the caller keeps it
// alive while installed.
void set_pakketransport(Pakketransport* t);

// What ends the run after a transport failure. By default the trace files
// are written and the process stops with status 1 (trace_finish), whose
// stop hook aborts the other processes. Tests may install another ending
// (an empty function restores the default); if it returns, the routine
// returns kFeilPakketransport to its caller.
void set_pakkefeil_avslutning(std::function<void()> avslutning);

// Sends the first n doubles of `pakke` (all of it without n; n is held to
// 0..size) to process `mottaker` under `merke`. Returns 0. A failure adds
// error 5 "Error sending MPI-pack in parallel scheme" to the error list,
// writes the line to standard error and ends the run (see
// set_pakkefeil_avslutning).
[[nodiscard]] int SendMPIPakke(int mottaker, int merke, std::span<const double> pakke,
                               std::optional<std::int64_t> n = std::nullopt);

// As SendMPIPakke, but straight from the caller's memory, which stays
// unchanged until FerdigMPIPakke reports send `id` complete (or
// FullforMPIPakker has run): the transport's send_fra_egen.
[[nodiscard]] int SendMPIPakkeFraEgen(int mottaker, int merke, std::span<const double> pakke, std::int64_t n,
                                      int& id);

// Sets `ferdig` when send `id` of SendMPIPakkeFraEgen is complete. Returns
// 0; a failure is handled as in SendMPIPakke.
[[nodiscard]] int FerdigMPIPakke(int id, bool& ferdig);

// As SendMPIPakke, but the routine may return before the message has left
// (the pack may be reused at once): the transport's send_uten_vent. Every
// such send is complete after FullforMPIPakker; call it before the packs
// or the run end. A failure is handled as in SendMPIPakke.
[[nodiscard]] int SendMPIPakkeUtenVent(int mottaker, int merke, std::span<const double> pakke,
                                       std::optional<std::int64_t> n = std::nullopt);

// Completes the sends SendMPIPakkeUtenVent started. Returns 0; a failure is
// handled as in SendMPIPakke.
[[nodiscard]] int FullforMPIPakker();

// Receives one message of at most n doubles (all of `pakke` without n) into
// the start of `pakke`; a shorter message leaves the rest as it was. On
// process 0 (`egen` = 0) from any process, and `kilde` is set to the
// sender; on any other process only from process 0, and `kilde` is left
// as it was. `merke` gets the message's tag. Returns 0. A failure sets
// `merke` as far as known, adds error 5 "Error receiving MPI-pack in
// parallel scheme", writes the line to standard error and ends the run.
[[nodiscard]] int MottaMPIPakke(int egen, int& kilde, int& merke, std::span<double> pakke,
                                std::optional<std::int64_t> n = std::nullopt);

}  // namespace vardolin
