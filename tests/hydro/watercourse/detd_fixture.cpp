// DETD texts and helpers shared by the watercourse tests.
#include "hydro/watercourse/detd_fixture.hpp"

namespace vardolin::test {

// The last line is ended too, so blocks built this way can be joined directly without running two
// lines together.
std::string linjer(const std::vector<std::string>& l) {
  std::string s;
  for (const auto& x : l) s += x + "\n";
  return s;
}

// Leading zeros (0001, 01001) and blank-padded names are deliberate input: the reader test expects
// 1, 1001 and "DEMO" from them.
std::string eksempel_v100() {
  const std::string b29(29, ' ');
  return linjer({
      " 'DEMO        ','   TOTAL',100,    00,00,00,12,01,03,2024," + b29 +
          "' * Systemnavn,Total/ Egetsystem,Versjonsnr fil,Tidsp. lagring'",
      "    1,   0,  52,   0,   0," + std::string(61, ' ') + "' * Ant. moduler, Ant. pumper, Ant. uker datasyklus'",
      " 0001,'DEMOMAG             ',01001, 100.000, 0," + std::string(40, ' ') +
          "' #M# Internnr, Navn ( DEMOMAG ), Modulnr, Eierandel, Modultype ( 0=Vann, 1=Vind)'",
      "     500.00, 0.5000,     800.00,'GAUGE_A                                 ', 1991, 2020,' * Maks. mag.volum'",
      "     50.00,  1.2000,       0.00," + std::string(43, ' ') + "' * Maks vannf., Energiekvivalent, Bunnmagasin'",
      "  500,   2," + std::string(76, ' ') + "' * 0=Buffermagasin/500=Regulermagasin, Ant pkt. referansekurve'",
      "   1,   80.00,  52,   80.00,     ' * Slutt uke, Prosent av magasinfylling, Osv.'",
      "     0.00,'                                        '," + std::string(34, ' ') + "' * Midlere uregulerbart'",
      "    2,  1.2000," + std::string(72, ' ') + "' * Ant. pkt prod./vassforingskurve, Midlere energiekvivalent'",
      "   52,   30.00,   25.00,   60.00,   50.00,     ' * Siste uke, (Produksjon, Vassforing, Osv.)'",
      "     0,    0,    0," + std::string(68, ' ') + "' * Modulnr; Stasjonstapping, Forbitapping, Flom      '",
      "    0,   0,   0," + std::string(71, ' ') + "' * Kode hydraulisk kobling 0=>ingen, Dummy, Dummy'",
      "   11,   0,   0," + std::string(71, ' ') +
          "' - Alle restriksjoner er lest inn for gitt magasin/modul, Dummy, Dummy'",
  });
}

// The lines stand in the order the reader takes them. Some reader tests find and replace exact
// pieces of this text, such as the reservoir type line with its reference points, so a change in
// spacing here breaks those searches.
std::string modulblokk(int intern, const std::string& navn, int nr, int til,
                       const std::vector<std::string>& restriksjoner) {
  std::vector<std::string> l{
      " " + std::to_string(intern) + ",'" + navn + "'," + std::to_string(nr) + ", 100.0, 0,",
      " 100.0, 0.5, 200.0,'GAUGE', 1991, 2020,",
      " 40.0, 1.1, 0.0,",
      " 500, 2,",
      " 1, 50.0, 52, 60.0,",
      " 0.0,' ',",
      " 0, 0.0,",
      " " + std::to_string(til) + ", 0, 0,",
      " 0, 0, 0,",
  };
  for (const auto& r : restriksjoner) l.push_back(r);
  // In version 100 a head of type 11 ends the restriction list, whereas type 10 holds the maximum
  // bypass; without this line the next block would be read as restrictions.
  l.emplace_back(" 11, 0, 0,");
  std::string s;
  for (const auto& x : l) s += x + "\n";
  return s;
}

std::string fil_v100(const std::vector<std::string>& moduler, const std::vector<std::string>& pumper, int uker,
                     const std::string& navn) {
  std::string s = " '" + navn + "','TOTAL',100, 0,0,0,12,1,3,2024,\n";
  // The counts come from the vectors, so they agree with the blocks appended below, modules first
  // and then pumps.
  s += " " + std::to_string(moduler.size()) + ", " + std::to_string(pumper.size()) + ", " + std::to_string(uker) +
       ", 0, 0,\n";
  for (const auto& m : moduler) s += m;
  for (const auto& p : pumper) s += p;
  return s;
}

// The record `v` is not reset here: a second call on it with a held count tests merging into what
// an earlier call read.
int les(const TempDir& dir, const std::string& navn, const std::string& tekst, Vassdrag& v, int holdt_mod,
        int holdt_pump, std::string* utskrift) {
  write_file(dir.file(navn), tekst);
  // -99 is a status no test expects, so a call that failed to set it would be noticed.
  int st = -99;
  const std::string ut = stdout_of([&] { st = LesDetdVassdrag(dir.file(navn), v, holdt_mod, holdt_pump); });
  if (utskrift != nullptr) *utskrift = ut;
  return st;
}

std::vector<std::pair<int, float>> punkter(const Ukekurve* k) {
  std::vector<std::pair<int, float>> p;
  // A curve that was not allocated gives an empty list, so a test can compare it without checking
  // the pointer first.
  if (k == nullptr) return p;
  for (int i = 1; i <= k->AntPkt; ++i) p.emplace_back(k->Uker(i), k->Verdier(i));
  return p;
}

}  // namespace vardolin::test
