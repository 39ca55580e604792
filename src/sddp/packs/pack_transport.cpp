// The pack transport: the MPI and scripted transports and the send and
// receive routines of the master/worker scheme.
#include "sddp/packs/pack_transport.hpp"

#include <mpi.h>


#include <algorithm>
#include <chrono>
#include <climits>
#include <iostream>
#include <string_view>
#include <utility>

#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

MPIStatusRecord MPIStatus;

namespace {

// Returned by the MPI transport when MPI is not running or a byte count
// does not fit the message count.
constexpr int kIkkeSendbar = -1;

Pakketransport* installert = nullptr;
std::function<void()> avslutning;

// Errors of the world communicator come back as codes for the life of the
// object; the earlier handler is put back afterwards.
class FeilSomKoder {
 public:
  FeilSomKoder() {
    MPI_Comm_get_errhandler(MPI_COMM_WORLD, &forrige_);
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  }
  ~FeilSomKoder() {
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, forrige_);
    MPI_Errhandler_free(&forrige_);
  }
  FeilSomKoder(const FeilSomKoder&) = delete;
  FeilSomKoder& operator=(const FeilSomKoder&) = delete;

 private:
  MPI_Errhandler forrige_ = MPI_ERRHANDLER_NULL;
};

bool byteantall(std::size_t doubles, int& bytes) {
  if (doubles > static_cast<std::size_t>(INT_MAX) / sizeof(double)) return false;
  bytes = static_cast<int>(doubles * sizeof(double));
  return true;
}

std::size_t antall(std::optional<std::int64_t> n, std::size_t lengde) {
  if (!n) return lengde;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(*n, 0, static_cast<std::int64_t>(lengde)));
}

int feilet(std::string_view tekst) {
  trace_add_error(kFeilPakketransport, tekst);
  std::cerr << ' ' << tekst << '\n';
  if (avslutning) {
    avslutning();
  } else {
    trace_finish(true, 1, std::nullopt, false, TraceStop::Fatal);
  }
  return kFeilPakketransport;
}

// How long a wait of the scheme tests its message before it starts giving
// the processor away, when every process of the run has a core of its own:
// a waiting process that yields wakes late when another process was given
// the core meanwhile, and the next answer or task usually comes within a
// task's solve.
constexpr std::chrono::microseconds kSpinEgenKjerne{200};

// The scheme's waits: with a core per process they spin first (the
// partner's message usually comes within a solve); with more processes
// than cores they give the processor away from the first test on: a
// master that shares a core with a solving worker (as one of five
// processes on four cores must) took the core for the whole spin each time
// it was scheduled, so every answer waited for it; without the spin it
// costs the worker a few microseconds per turn (bench/pack_transport_bench.cpp
// measures both).
int vent(MPI_Request& req, MPI_Status& status, int partner) {
  static const std::chrono::microseconds spin =
      mpi_core_per_process() ? kSpinEgenKjerne : std::chrono::microseconds{0};
  return mpi_wait_yielding(req, status, spin, partner);
}

}  // namespace

int MPIPakketransport::send(int mottaker, int merke, std::span<const double> pakke) {
  int bytes = 0;
  if (!mpi_active() || !byteantall(pakke.size(), bytes)) return kIkkeSendbar;
  FeilSomKoder koder;
  // Older bindings take a non-const pointer; the data are only read. The
  // send is complete (the pack free for reuse) when this returns.
  MPI_Request req = MPI_REQUEST_NULL;
  const int rc = MPI_Isend(const_cast<double*>(pakke.data()), bytes, MPI_BYTE, mottaker, merke, MPI_COMM_WORLD, &req);
  if (rc != MPI_SUCCESS) return rc;
  mpi_ring(mottaker);
  MPI_Status status{};
  return vent(req, status, mottaker);
}

// The sends under way to one receiving process: each with its own copy of
// the pack. A buffer is taken again once its send is complete; while none
// is, another is added (a master holds at most a few tasks out per worker,
// so the set stops growing after the first rounds).
struct MPIPakketransport::Utgaaende {
  struct Send {
    std::vector<double> buffer;
    MPI_Request req = MPI_REQUEST_NULL;
  };
  std::vector<Send> sendinger;
};

void MPIPakketransport::UtgaaendeSletter::operator()(std::vector<Utgaaende>* u) const { delete u; }

int MPIPakketransport::send_uten_vent(int mottaker, int merke, std::span<const double> pakke) {
  int bytes = 0;
  if (!mpi_active() || !byteantall(pakke.size(), bytes) || mottaker < 0) return kIkkeSendbar;
  if (!utgaaende_) utgaaende_.reset(new std::vector<Utgaaende>);
  std::vector<Utgaaende>& alle = *utgaaende_;
  if (alle.size() <= static_cast<std::size_t>(mottaker)) alle.resize(static_cast<std::size_t>(mottaker) + 1);
  std::vector<Utgaaende::Send>& sendinger = alle[static_cast<std::size_t>(mottaker)].sendinger;
  FeilSomKoder koder;
  Utgaaende::Send* ledig = nullptr;
  for (Utgaaende::Send& x : sendinger) {
    if (x.req != MPI_REQUEST_NULL) {
      int ferdig = 0;
      MPI_Status status{};
      const int rc = MPI_Test(&x.req, &ferdig, &status);
      if (rc != MPI_SUCCESS) return rc;
      if (ferdig == 0) continue;
    }
    ledig = &x;
    break;
  }
  if (ledig == nullptr) ledig = &sendinger.emplace_back();
  if (ledig->buffer.size() < pakke.size()) ledig->buffer.resize(pakke.size());
  std::copy(pakke.begin(), pakke.end(), ledig->buffer.begin());
  const int rc = MPI_Isend(ledig->buffer.data(), bytes, MPI_BYTE, mottaker, merke, MPI_COMM_WORLD, &ledig->req);
  if (rc == MPI_SUCCESS) mpi_ring(mottaker);
  return rc;
}

int MPIPakketransport::send_fra_egen(int mottaker, int merke, std::span<const double> pakke, int& id) {
  id = -1;
  int bytes = 0;
  if (!mpi_active() || !byteantall(pakke.size(), bytes) || mottaker < 0) return kIkkeSendbar;
  std::size_t i = 0;
  while (i < egne_.size() && egne_[i] != MPI_REQUEST_NULL) ++i;
  if (i == egne_.size()) egne_.push_back(MPI_REQUEST_NULL);
  FeilSomKoder koder;
  const int rc =
      MPI_Isend(const_cast<double*>(pakke.data()), bytes, MPI_BYTE, mottaker, merke, MPI_COMM_WORLD, &egne_[i]);
  if (rc == MPI_SUCCESS) {
    id = static_cast<int>(i);
    mpi_ring(mottaker);
  }
  return rc;
}

int MPIPakketransport::ferdig(int id, bool& er_ferdig) {
  er_ferdig = true;
  if (id < 0 || static_cast<std::size_t>(id) >= egne_.size() || egne_[static_cast<std::size_t>(id)] == MPI_REQUEST_NULL)
    return 0;
  if (!mpi_active()) return kIkkeSendbar;
  FeilSomKoder koder;
  int flagg = 0;
  MPI_Status status{};
  const int rc = MPI_Test(&egne_[static_cast<std::size_t>(id)], &flagg, &status);
  er_ferdig = rc == MPI_SUCCESS && flagg != 0;
  return rc;
}

int MPIPakketransport::fullfor() {
  if ((!utgaaende_ && egne_.empty()) || !mpi_active()) return 0;
  FeilSomKoder koder;
  int forste = MPI_SUCCESS;
  for (MPI_Request& req : egne_) {
    if (req == MPI_REQUEST_NULL) continue;
    MPI_Status status{};
    const int rc = vent(req, status, kMpiAnyPartner);
    if (rc != MPI_SUCCESS && forste == MPI_SUCCESS) forste = rc;
  }
  if (!utgaaende_) return forste;
  for (std::size_t mottaker = 0; mottaker < utgaaende_->size(); ++mottaker) {
    for (Utgaaende::Send& x : (*utgaaende_)[mottaker].sendinger) {
      if (x.req == MPI_REQUEST_NULL) continue;
      MPI_Status status{};
      const int rc = vent(x.req, status, static_cast<int>(mottaker));
      if (rc != MPI_SUCCESS && forste == MPI_SUCCESS) forste = rc;
    }
  }
  return forste;
}

int MPIPakketransport::receive(int fra, std::span<double> pakke, Mottak& mottak) {
  int bytes = 0;
  if (!mpi_active() || !byteantall(pakke.size(), bytes)) return kIkkeSendbar;
  FeilSomKoder koder;
  MPI_Status status{};
  MPI_Request req = MPI_REQUEST_NULL;
  int rc = MPI_Irecv(pakke.data(), bytes, MPI_BYTE, fra < 0 ? MPI_ANY_SOURCE : fra, MPI_ANY_TAG, MPI_COMM_WORLD,
                     &req);
  if (rc == MPI_SUCCESS) rc = vent(req, status, fra < 0 ? kMpiAnyPartner : fra);
  mottak.kilde = status.MPI_SOURCE;
  mottak.merke = status.MPI_TAG;
  int mottatt = 0;
  if (rc == MPI_SUCCESS && MPI_Get_count(&status, MPI_BYTE, &mottatt) == MPI_SUCCESS)
    mottak.antall = mottatt / static_cast<int>(sizeof(double));
  // The sender of a large pack may wait for its send to complete.
  if (rc == MPI_SUCCESS && mottatt > kMpiSentAtOnce) mpi_ring(status.MPI_SOURCE);
  return rc;
}

int SkriptPakketransport::send(int mottaker, int merke, std::span<const double> pakke) {
  if (sendefeil > 0) {
    --sendefeil;
    return kSkriptFeil;
  }
  sendt.push_back({mottaker, merke, std::vector<double>(pakke.begin(), pakke.end())});
  if (ved_sending) ved_sending(sendt.back(), *this);
  return 0;
}

int SkriptPakketransport::receive(int fra, std::span<double> pakke, Mottak& mottak) {
  if (mottaksfeil > 0) {
    --mottaksfeil;
    return kSkriptFeil;
  }
  if (innboks.empty()) return kSkriptFeil;
  Melding m = std::move(innboks.front());
  innboks.pop_front();
  mottak.kilde = m.prosess;
  mottak.merke = m.merke;
  if ((fra >= 0 && m.prosess != fra) || m.innhold.size() > pakke.size()) return kSkriptFeil;
  std::copy(m.innhold.begin(), m.innhold.end(), pakke.begin());
  mottak.antall = static_cast<std::int64_t>(m.innhold.size());
  return 0;
}

Pakketransport& pakketransport() {
  static MPIPakketransport mpi;
  return installert != nullptr ? *installert : mpi;
}

void set_pakketransport(Pakketransport* t) { installert = t; }

void set_pakkefeil_avslutning(std::function<void()> a) { avslutning = std::move(a); }

int SendMPIPakke(int mottaker, int merke, std::span<const double> pakke, std::optional<std::int64_t> n) {
  const int rc = pakketransport().send(mottaker, merke, pakke.first(antall(n, pakke.size())));
  MPIStatus.Feilkode = rc;
  if (rc != 0) return feilet("Error sending MPI-pack in parallel scheme");
  return 0;
}

int SendMPIPakkeUtenVent(int mottaker, int merke, std::span<const double> pakke, std::optional<std::int64_t> n) {
  const int rc = pakketransport().send_uten_vent(mottaker, merke, pakke.first(antall(n, pakke.size())));
  MPIStatus.Feilkode = rc;
  if (rc != 0) return feilet("Error sending MPI-pack in parallel scheme");
  return 0;
}

int SendMPIPakkeFraEgen(int mottaker, int merke, std::span<const double> pakke, std::int64_t n, int& id) {
  const int rc = pakketransport().send_fra_egen(mottaker, merke, pakke.first(antall(n, pakke.size())), id);
  MPIStatus.Feilkode = rc;
  if (rc != 0) return feilet("Error sending MPI-pack in parallel scheme");
  return 0;
}

int FerdigMPIPakke(int id, bool& ferdig) {
  const int rc = pakketransport().ferdig(id, ferdig);
  MPIStatus.Feilkode = rc;
  if (rc != 0) return feilet("Error sending MPI-pack in parallel scheme");
  return 0;
}

int FullforMPIPakker() {
  const int rc = pakketransport().fullfor();
  MPIStatus.Feilkode = rc;
  if (rc != 0) return feilet("Error sending MPI-pack in parallel scheme");
  return 0;
}

int MottaMPIPakke(int egen, int& kilde, int& merke, std::span<double> pakke, std::optional<std::int64_t> n) {
  Mottak m;
  const int rc = pakketransport().receive(egen == 0 ? -1 : 0, pakke.first(antall(n, pakke.size())), m);
  MPIStatus.Feilkode = rc;
  MPIStatus.Kilde = m.kilde;
  MPIStatus.Merke = m.merke;
  if (egen == 0) kilde = m.kilde;
  merke = m.merke;
  if (rc != 0) return feilet("Error receiving MPI-pack in parallel scheme");
  return 0;
}

}  // namespace vardolin
