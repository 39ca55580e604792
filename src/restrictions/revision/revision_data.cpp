// Release of the revision record.
#include "restrictions/revision/revision_data.hpp"

namespace vardolin {

namespace {
template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}
}  // namespace

void FrigiRevisjonsdata(Revisjonsdata& data) {
  release(data.StartUke);
  release(data.SluttUke);
  release(data.Modulindeks);
  release(data.Enhetsnr);
  release(data.KurveEier);
  release(data.Ukeforskyvning);
  release(data.MWUte);
  release(data.Verdi2);
  release(data.Virkningsgradskurve);
  release(data.MaksmagEier);
  release(data.Maksmag);
  data.MaksmagRader = 0;
}

}  // namespace vardolin
