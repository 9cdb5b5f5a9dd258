/*
 * Checks how dates and times are written as text, read back and counted. There are two ways to
 * read: a strict one that answers a value or nothing, and a lenient one that also gives the reason
 * of a refusal. Each text accepted in the lenient table is written out and must come back equal
 * through the strict reader, so loosening one side can break the other. Calendar arithmetic goes
 * through counts of days and seconds. The tests share no state and can run in any order.
 */
#include "core/common/date_time.hpp"

#include <gtest/gtest.h>

namespace quorlane {
namespace {

// The fraction takes the shortest of 3, 6 or 9 digits that loses nothing, and is left out when
// zero: 123000 ns is 123 microseconds, not a whole millisecond, so it needs six digits.
TEST(DataHora, TextoComFracaoDe3_6ou9Digitos) {
  const Dia d{2024, 3, 5};
  EXPECT_EQ(texto_da_data_hora({d, 14, 30, 0, 0}), "2024-03-05T14:30:00");
  EXPECT_EQ(texto_da_data_hora({d, 10, 0, 0, 500000000}), "2024-03-05T10:00:00.500");
  EXPECT_EQ(texto_da_data_hora({d, 10, 0, 0, 250000000}), "2024-03-05T10:00:00.250");
  EXPECT_EQ(texto_da_data_hora({d, 10, 0, 0, 123000}), "2024-03-05T10:00:00.000123");
  EXPECT_EQ(texto_da_data_hora({d, 10, 0, 0, 100}), "2024-03-05T10:00:00.000000100");
  EXPECT_EQ(texto_da_data_hora_do_indice({d, 9, 5, 7, 0}), "2024-03-05 09:05:07");
  EXPECT_EQ(texto_do_dia({7, 1, 2}), "0007-01-02");
}

// The strict form wants every field at full width, a capital T and no zone; blanks pass at the end
// but not at the start. A fraction may have any length from one digit up: ".5" is half a second,
// 500000000 ns, not 5 ns.
TEST(DataHora, Leitura) {
  struct Caso {
    const char* texto;
    bool valido;
    DataHora esperado;
  };
  const Dia d{2024, 3, 5};
  const Caso casos[] = {
      {"2024-03-05T10:00:00", true, {d, 10, 0, 0, 0}},
      {"2024-03-05T10:00:00.5", true, {d, 10, 0, 0, 500000000}},
      {"2024-03-05T10:00:00.000123", true, {d, 10, 0, 0, 123000}},
      {"2024-03-05T10:00:00.1234567891234", true, {d, 10, 0, 0, 123456789}},
      {"2024-03-05T10:00:00  ", true, {d, 10, 0, 0, 0}},
      {"2024-03-05T10:00:00Z", false, {}},
      {"2024-03-05T10:00:00+01:00", false, {}},
      {"2024-03-05T10:00:00.", false, {}},
      {"2024-03-05", false, {}},
      {"2024-03-05 10:00:00", false, {}},
      {"2024-02-30T10:00:00", false, {}},
      {"2024-03-05T24:00:00", false, {}},
      {"2024-03-05T10:60:00", false, {}},
      {" 2024-03-05T10:00:00", false, {}},
      {"2024-3-05T10:00:00", false, {}},
  };
  for (const auto& c : casos) {
    auto t = ler_data_hora(c.texto);
    EXPECT_EQ(t.has_value(), c.valido) << c.texto;
    // A row that should fail has only an empty placeholder as its expected value, so values are
    // compared only when both sides agree that the text is valid.
    if (t && c.valido) {
      EXPECT_EQ(*t, c.esperado) << c.texto;
    }
  }
}

TEST(DataHora, SegundoBissextoNoDocumento) {
  // What the page may send, the document must take back.
  EXPECT_EQ(ler_data_hora("2016-12-31T23:59:60"), (DataHora{{2016, 12, 31}, 23, 59, 60, 0}));
  EXPECT_FALSE(ler_data_hora("2016-12-31T23:59:61"));
}

// The texts of the page, with the reason of each refusal.
TEST(DataHora, LeituraDoArgumento) {
  constexpr const char* kFora = "input is out of range";
  constexpr const char* kInvalido = "input contains invalid characters";
  constexpr const char* kCurto = "premature end of input";
  constexpr const char* kSobra = "trailing input";
  struct Caso {
    const char* texto;
    const char* motivo;  // nullptr: read as `esperado`
    DataHora esperado;
  };
  const Dia d{2024, 5, 10};
  // A sign lets the year run past four digits, so "+12024" is read whole and then refused for its
  // range. Without one, "12024" stops after 1202 and finds a 4 where the hyphen should be, hence
  // invalid characters.
  const Caso casos[] = {
      {"2024-05-10T14:30:00", nullptr, {d, 14, 30, 0, 0}},
      {"2024-05-10T14:30:00.250", nullptr, {d, 14, 30, 0, 250000000}},
      {"2024-05-10T14:30:00.1234567891", nullptr, {d, 14, 30, 0, 123456789}},  // ten digits
      {"2024-05-10T14:30:60", nullptr, {d, 14, 30, 60, 0}},                    // leap second
      {"2024-5-1T4:3:0", nullptr, {{2024, 5, 1}, 4, 3, 0, 0}},                 // fewer digits
      {" 2024-05-10 T 14:30:00 ", nullptr, {d, 14, 30, 0, 0}},  // blanks around fields
      {"+2024-05-10T14:30:00", nullptr, {d, 14, 30, 0, 0}},
      {"2024-05-10", kCurto, {}},  // the day alone
      {"2024-05-10T14:30", kCurto, {}},
      {"2024-05-10T14:30:00.", kCurto, {}},
      {"", kCurto, {}},
      {"2024-05-10T14:30:00Z", kSobra, {}},
      {"2024-05-10T14:30:00+01:00", kSobra, {}},
      {"2024-02-30T14:30:00Z", kSobra, {}},  // the end is read before the calendar
      {"2024-02-30T14:30:00", kFora, {}},    // 30 February
      {"2023-02-29T14:30:00", kFora, {}},
      {"2024-13-10T14:30:00", kFora, {}},
      {"2024-04-31T14:30:00", kFora, {}},
      {"2024-05-10T25:00:00", kFora, {}},
      {"2024-05-10T14:30:61", kFora, {}},
      {"+12024-05-10T14:30:00", kFora, {}},  // beyond what the documents hold
      {"-0001-05-10T14:30:00", kFora, {}},
      {"12024-05-10T14:30:00", kInvalido, {}},  // four digits without a sign
      {"2024-05-10 14:30:00", kInvalido, {}},
      {"2024-05-10t14:30:00", kInvalido, {}},
      {"2024/05/10T14:30:00", kInvalido, {}},
      {"2024-05-10T14:30:00.x", kInvalido, {}},
      {"hoje", kInvalido, {}},
  };
  for (const auto& c : casos) {
    auto t = analisar_data_hora(c.texto);
    if (!c.motivo) {
      // ASSERT leaves the test at the first wrong row, so the value below is never taken from a
      // failed reading.
      ASSERT_TRUE(t) << c.texto << ": " << t.error();
      EXPECT_EQ(*t, c.esperado) << c.texto;
      // Stored, it reads back the same.
      EXPECT_EQ(ler_data_hora(texto_da_data_hora(*t)), *t) << c.texto;
    } else {
      ASSERT_FALSE(t) << c.texto;
      EXPECT_EQ(t.error(), c.motivo) << c.texto;
    }
  }
  // Taken without a check because the same text already passed in the table above. Second 60 is
  // printed as it is, not carried into 14:31:00.
  EXPECT_EQ(formatar_data_hora(*analisar_data_hora("2024-05-10T14:30:60"), "%Y%m%dT%H%M%S"),
            "20240510T143060");

  EXPECT_EQ(analisar_dia("2024-05-10"), (Dia{2024, 5, 10}));
  EXPECT_EQ(analisar_dia("2024-5-9 "), (Dia{2024, 5, 9}));
  // A complete day followed by more text is trailing input, while a day cut short, as in
  // "2024-05", is a premature end.
  EXPECT_EQ(analisar_dia("2024-05-10T08:00:00").error(), kSobra);
  EXPECT_EQ(analisar_dia("2024-02-30").error(), kFora);
  EXPECT_EQ(analisar_dia("2024-05").error(), kCurto);
  EXPECT_EQ(analisar_dia("10/05/2024").error(), kInvalido);
}

TEST(DataHora, LeituraDoDia) {
  EXPECT_EQ(ler_dia("2024-02-29"), (Dia{2024, 2, 29}));
  EXPECT_EQ(ler_dia("2024-02-29 "), (Dia{2024, 2, 29}));
  EXPECT_FALSE(ler_dia("2023-02-29"));
  EXPECT_FALSE(ler_dia("2024-02-30"));
  EXPECT_FALSE(ler_dia("2024-13-01"));
  EXPECT_FALSE(ler_dia("2024-00-10"));
  EXPECT_FALSE(ler_dia("2024-01-10T08:00:00"));
  EXPECT_FALSE(ler_dia(""));
}

TEST(DataHora, FormatosECalendario) {
  const DataHora t{{2025, 3, 20}, 8, 5, 9, 0};
  EXPECT_EQ(formatar_data_hora(t, "%Y%m%dT%H%M%S"), "20250320T080509");
  EXPECT_EQ(formatar_data_hora(t, "%Y-%m-%d %Hh%M"), "2025-03-20 08h05");
  EXPECT_EQ(formatar_data_hora(t, "%d/%m/%Y, %Hh%M"), "20/03/2025, 08h05");
  EXPECT_EQ(formatar_data_hora(t, "%d/%m/%y"), "20/03/25");
  EXPECT_EQ(dias_desde_epoca({1970, 1, 1}), 0);
  // The count must know leap years: the day after 29 February 2024 is 1 March.
  EXPECT_EQ(dia_de_dias(dias_desde_epoca({2024, 2, 29}) + 1), (Dia{2024, 3, 1}));
  EXPECT_EQ(dia_da_semana({2025, 3, 20}), 4u);  // a Thursday
  const auto s = segundos_desde_epoca(t);
  // Twenty hours after 08:05:09 is 28:05:09, which must roll over to 04:05:09 on the next day.
  EXPECT_EQ(data_hora_de_segundos(s + 3600 * 20), (DataHora{{2025, 3, 21}, 4, 5, 9, 0}));
}

}  // namespace
}  // namespace quorlane
