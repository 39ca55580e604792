// The texts of the watercourse description file's line kinds, restriction
// types and coupling codes (code page 865 letters: \x86 a-ring, \x9B o-slash,
// \x9D capital O-slash).

#include "hydro/watercourse/detd_tables.hpp"

#include <array>

namespace vardolin {

namespace {

using L = DetdLinje;

// Looked up by position alone, so the rows must stand in the order of the DetdLinje values; the
// kind at the start of a row is not checked. A surplus row does not compile, but a missing one
// leaves an empty row at the end and shifts those after the gap. Neighbouring literals without a
// comma are joined into one text. A literal is split after \x9B where the next letter is f,
// because a hex escape would otherwise take that letter as one more digit.
const std::array<DetdLinjeTekst, static_cast<std::size_t>(DetdLinje::Antall_)> kLinjer{{
    {L::Hode, {"Forste linje"}, {"Filhodet"}, "Systemnavn,Total/ Egetsystem,Versjonsnr fil,Tidsp. lagring"},
    {L::Antall, {"Andre linje, antall moduler og pumper "}, {"Ant. moduler, Ant. pumper, Ant. uker datasyklus"},
     "Ant. moduler, Ant. pumper, Ant. uker datasyklus, Maks ant. pkt PQ-kurvene, Maks ant. pkt magasinbeskrivelsene"},
    {L::Modul, {"Lopenr, Magnavn, ModNr, Eierandel, Type modul"}, {"Magnavn, Modulnr, Eierandel, Type modul (vann/vind)"},
     ""},
    {L::Volum, {"Maks vannf. maks. forbit., energiekv. og bunnmagasin"},
     {"Maks. mag.volum, Reg.grad, Midlere reg. aarstilsig,", "Navn vannmerke, Start- og sluttaar middelaartilsig"},
     "Maks. mag.volum, Reguleringsgrad, Midlere reg. aarstilsig, Navn vannmerke, Start og slutt aar "
     "middelaartilsig"},
    {L::Vannforing, {"Maks vannf. maks. forbit., energiekv. og bunnmagasin"}, {"Maks vannf., Energiekvivalent"},
     "Maks vannf., Energiekvivalent, Bunnmagasin"},
    {L::RefHode, {"0=Buffermag/500=Regulermagasin, Ant pkt. referansekurve"},
     {"0=Buffermagasin/500=Regulermagasin, Ant pkt. ref.kurve"},
     "0=Buffermagasin/500=Regulermagasin, Ant pkt. referansekurve"},
    {L::RefPunkter, {"Data for regulermagasin"}, {"Referanse kurve"}, "Slutt uke, Prosent av magasinfylling, Osv."},
    {L::Uregulert, {"Midlere uregulerbart aarstilsig, Navn vannmerke"},
     {"Midlere uregulerbart aarstilsig, Navn vannmerke"}, "Midlere uregulerbart aarstilsig, Navn vannmerke"},
    {L::PQHode, {"Ant. pkt prod./vassforingskurve, Midlere energiekvivalent"},
     {"Ant. pkt prod./vassforingskurve, Midlere energiekvivalent"},
     "Ant. pkt prod./vassforingskurve, Midlere energiekvivalent"},
    {L::PQPunkter, {"Produksjon/ Vassforing kurve"}, {"Siste uke kurvene er gyldig, (Produksjon, Vassforing, Osv."},
     "Siste uke kurvene er gyldig, (Produksjon, Vassforing, Osv.)"},
    {L::PQSlutt, {"Ant. pkt prod./vassforingskurve, Midlere energiekvivalent"},
     {"Dummy utskrift for tilfelle det siste produksjon ", "vassforingskurve ikke dekker hele dataperioden"},
     "Sluttkode for prod./vassforingskurve; Prod./vassforingskurve for siste 52 uker brukes i resterende del av "
     "dataperioden"},
    {L::Topologi, {"Topologi; lopenr. Stasjonsvannforing, Forbitapping, Flom"},
     {"Topologi; Stasjonstapping, Forbitapping, Flom"}, "Modulnr; Stasjonstapping, Forbitapping, Flom      "},
    {L::Kobling, {"Kode hydraulisk kobling 0=>ingen, Dummy, Dummy"}, {"Hydraulisk kobling"}, ""},
    {L::RestrHode, {"Opsjonsdata/restriksjonsdata for magasin/verk", "Restriksjonstype, Ant. Punkt, Flagg"}, {},
     ", Ant. Punkt, Flagg"},
    {L::SluttHode, {"Opsjonsdata/restriksjonsdata for magasin/verk", "Restriksjonstype, Ant. Punkt, Flagg"},
     {"Kode for at alle tillegsdata er lest inn."},
     "Alle restriksjoner er lest inn for gitt magasin/modul, Dummy, Dummy"},
    {L::Pumpe, {"Pumpe/modulnr, Navn pumpe, Eierandel"}, {"Pumpe/ modulnr, Navn pumpe, Eierandel."}, ""},
    {L::Tilkobling, {"Int. Nr stasjon pumpa er koblet til, Midl. effekt, kap"},
     {"Pumpebeskrivelse, Internnr til modul pumpa er tilkobler,",
      "Midlere pumpeeffekt, (Pumpekapasiter, L\x9B" "fteh\x9Byde, osv.)"},
     "Tilkoblingsmodul pumpe, Midlere pumpeeffekt,"},
    {L::TilHode, {"Int. Nr magasin det pumpes til, Ant. pkt referansekurve"},
     {"Magasin det pumpes til,", "Midlere pumpeeffekt, (Pumpekapasiter, L\x9B" "fteh\x9Byde, osv.)"},
     "Modulnr det pumpes til, Ant. pkt ref.kurve til magasin       "},
    {L::TilPunkter, {"Ref.kurve (ovre magasinfylling), ref. mag. det pumpes til"},
     {"Pumpebeskrivelse, Internnr til modul pumpa er tilkobler,", "Magasin det pumpes til, pumpekurve)"},
     "Slutt uke, Magasinvolum, Osv."},
    {L::FraHode, {"Int. Nr magasin det pumpes fra, Ant. punkt referansekurve"},
     {"Magasin det pumpes fra,", "Midlere pumpeeffekt, (Pumpekapasiter, L\x9B" "fteh\x9Byde, osv.)"},
     "Modulnr det pumpes fra, Ant. pkt ref.kurve til magasin       "},
    {L::FraPunkter, {"Ref.kurve (nedre magasinfylling), refe. mag. det pumpes fra"},
     {"Pumpebeskrivelse, Internnr til modul pumpa er tilkobler,", "Magasin det pumpes fra, pumpekurve)"},
     "Slutt uke, Magasinvolum, Osv."},
}};

// First line of the read error message for all ten restriction types. The same words are written
// out again in the RestrHode and SluttHode rows above and in the reader's message for the line
// after a reservoir curve, so a change of wording has to be made there too.
constexpr std::string_view kOpsjon = "Opsjonsdata/restriksjonsdata for magasin/verk";

// Row 0 holds type 1 and row 9 holds type 10. The lookup uses the position and not the number in
// the row, so a new type must go in at its own place, and the bound in detd_restriksjon must
// follow the size. An escape such as \x9D may stand directly before R or Y since these are not hex
// digits; before 0 to 9 or A to F the literal must be split.
const std::array<DetdRestriksjonstype, 10> kTyper{{
    {1, "MAKS MAGASIN", {kOpsjon, "Data for maksimalmagasin restriksjon"}, "Maksimalmagasin restriksjoner",
     "Maksimalmagasin restriksjonskurve", "", "Slutt uke, Maksimalmagasin, Osv."},
    {2, "MIN MAGASIN", {kOpsjon, "Data for minimalmagasin restriksjon"}, "Minimalmagasin restriksjoner",
     "Minimalmagasin restriksjonskurve", "", "Slutt uke, Minimalmagasin, Osv."},
    {3, "MAKS VANNF\x9DRING", {kOpsjon, "Data for maksimal produksjonsvassforing restriksjon"},
     "Maksimal produksjonsvassf/ring restriksjoner", "Maksimal produksjonsvassf/ring restriksjonskurve",
     "Maksimal produksjonsvassf/ring restriksjon fra fil", "Slutt uke, Maksimal vassforing gjennom stasjon, Osv."},
    {4, "MIN VANNF\x9DRING", {kOpsjon, "Data for minimal produksjonsvassforing restriksjon"},
     "Minimal produksjonsvassf/ring restriksjoner", "Minimal produksjonsvassf/ring restriksjonskurve",
     "Minimal produksjonsvassf/ring restriksjon fra fil", "Slutt uke, Minimal vassforing gjennom stasjon, Osv."},
    {5, "MIN FORBITAPPING", {kOpsjon, "Data for p\x86lagt forbitapping"}, "Minimal forbitapping restriksjoner",
     "Minimal forbitapping restriksjonskurve", "Minimal forbitapping restriksjon fra fil",
     "Slutt uke, Minimum verdi tvungen forbitapping, Osv."},
    {6, "BUFFERMAGASIN", {kOpsjon, "Definerer reguleringsmagasin"}, "Buffer-magasin", "Reguler magasin", "",
     "Kotehoyde, Magasinvolum, Osv."},
    {7, "MAGASINKURVE", {kOpsjon, "Koteh\x9Byde, magasinvol"}, "Magasinkurve (koteh\x9Byde,magasinvol.",
     "Magasinkurve (koteh\x9Byde,magasinvol.", "", "Kotehoyde, Magasinvolum, Osv."},
    {8, "STASJONSNAVN", {kOpsjon, "Separate stasjonsnavn"}, "Stasjonsnavn forskjellig fra modulnavn.",
     "Stasjonsnavn forskjellig fra modulnavn.", "", "Stasjonsnavn"},
    {9, "VANNF\x9DRING(FALLH\x9DYDE)", {kOpsjon, "Max tapping varierer med fallh\x9Byden"},
     "Tappekapasitet som funksjon av fallh\x9Byde.", "Tappekapasitet som funksjon av fallh\x9Byde.", "",
     "Tappekapasitet, Fallhoyde, Osv."},
    // The maximum bypass has no writer texts of its own; it takes the
    // minimum bypass's with "Maksimal".
    {10, "MAKS FORBITAPPING", {kOpsjon, "Data for p\x86lagt forbitapping"}, "Maksimal forbitapping restriksjoner",
     "Maksimal forbitapping restriksjonskurve", "Maksimal forbitapping restriksjon fra fil",
     "Slutt uke, Maksimum verdi tvungen forbitapping, Osv"},
}};

}  // namespace

// There is no range check: the argument must be a real line kind, and Antall_, which gives the
// size, is one past the last row. The reference is to the static table, so the caller need not
// copy the texts to keep them.
const DetdLinjeTekst& detd_linje(DetdLinje linje) { return kLinjer[static_cast<std::size_t>(linje)]; }

// The type number comes straight from a file, so unlike the line kinds it is checked. A caller
// that has not already limited the type to 1 to 10 must test for null.
const DetdRestriksjonstype* detd_restriksjon(std::int32_t type) {
  if (type < 1 || type > 10) return nullptr;
  // Types count from 1 and rows from 0, so type 10 gives row 9.
  return &kTyper[static_cast<std::size_t>(type - 1)];
}

// The texts name the three items of the coupling line in order: the code and the two values read
// into KoblingVerdi1 and KoblingVerdi2. What the two values mean depends on the code, so code that
// uses them must look at KoblingKode first. The views point to literals and stay valid for the
// whole run.
std::string_view detd_koblingskommentar(std::int32_t kode) {
  switch (kode) {
    case 0:
      return "Kode hydraulisk kobling 0=>ingen, Dummy, Dummy";
    case 100:
      // Here the first value is a dummy and the limit on shifts between the reservoirs is the
      // second. For that limit 0 and 100 both mean none and 50 the strongest, so it does not rise
      // steadily with the number.
      return "Kode hydraulisk kobling 100=>Magasinene sammenkoplet til en felles stasjon, Dummy, Kode for "
             "begrensning i skifte mellom magasinene innen en uke (0 og 100 =>ingen 50=>maksimal)";
    case 120:
      // The limit moves to the first value here, and the second holds the largest equalizing
      // discharge. A limit of 50 is thus KoblingVerdi1 with code 120 but KoblingVerdi2 with code
      // 100.
      return "Kode hydraulisk kobling 120=>Magasinene sammenkoplet til en felles stasjon og utjevning mellom "
             "magasinene styrt av vannspeilet, Kode for begrensning i skifte mellom  magasinene innen en uke (0 og "
             "100 =>ingen 50=>maksimal), Maksimal utjevningsvassforing";
    case 130:
      // Same two values in the same order as for code 120; the text differs by the gates.
      return "Kode hydraulisk kobling 130=>Magasinene sammenkoplet til en felles stasjon og utjevning mellom "
             "magasinene styrt av vannspeilet luker, Kode for begrensning i skifte mellom magasinene innen en uke "
             "(0 og 100 =>ingen 50=> maksimal), Maksimal utjevningsvassforing";
    case 200:
      // The largest equalizing discharge is now the first value, and the second is a coupling
      // group number. There is no limit on shifts with this code.
      return "Kode hydraulisk kobling 200=>Magasinene sammenkobles ved hjelp av en tunnel eller kanal og fordeles "
             "mellom magasinene styrt kun av vannspeilet og begrensninger i overforingstunnel, Maksimal "
             "utjevningsvassforing, Nummer p\x86 koblingsgruppe";
    case 300:
      // Same values as for code 200, with gates added to what restricts the flow.
      return "Kode hydraulisk kobling 300=>Magasinene sammenkobles ved hjelp av en tunnel eller kanal og fordeles "
             "mellom magasinene styrt kun av vannspeilet og begrensninger i overforingstunnel og luker, Maksimal "
             "utjevningsvassforing,  Nummer p\x86 koblingsgruppe";
    default:
      // An unknown code gives an empty view and no error. Its data pointer is null, so test the
      // length and do not pass the pointer on as a C string.
      return {};
  }
}

}  // namespace vardolin
