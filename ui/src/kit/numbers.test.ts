import { describe, expect, test } from "vitest";

import {
  casasDaMudancaDeSangue,
  casasDecimais,
  formatarMedida,
  formatarMudanca,
  formatarNumero,
  formatarResultado,
  formatarValor,
  lerNumero,
  resultadoComUnidade,
  valorOuTraco,
} from "./numbers";

describe("lerNumero", () => {
  test.each([
    ["1,5", 1.5],
    ["2 5", 25],
    ["  72,36\t", 72.36],
    ["1\u00a0234", 1234], // a no-break space is a blank too
    ["-3", -3],
    ["+0,5", 0.5],
    [",5", 0.5],
    ["5,", 5],
    ["1e3", 1000],
    ["2.5", 2.5],
    ["1.234,5", null], // two points once the comma is replaced
    ["1,2,3", null],
    ["", null],
    ["   ", null],
    ["abc", null],
    ["12kg", null],
    ["1e999", null], // not finite
    ["Infinity", null],
    ["0x10", null],
    ["-", null],
    [".", null],
  ])("%j → %j", (texto, esperado) => {
    expect(lerNumero(texto)).toBe(esperado);
  });
});

describe("lerNumero numa unidade que não tem fração", () => {
  test.each([
    ["12.300", "g", 12300],
    ["12,300", "g", 12.3], // a comma is always the decimal mark
    ["1,250", "mg", 1.25],
    ["1.234.567", "cm³", 1234567],
    ["1.234,5", "g", 1234.5],
    ["1,234.5", "g", 1234.5],
    ["12 300", "g", 12300],
    ["1.000", "mg", 1000],
    ["12,3", "g", 12.3],
    ["12.3", "g", 12.3],
    ["0,465", "g", 0.465], // no one groups after a lone 0
    ["-1.500", "g", -1500],
    ["12500", "g", 12500],
    ["1.2.3", "g", null],
    ["1.23.456", "g", null],
    ["1234.567", "g", 1234.567], // a first group of four groups nothing
    ["1e3", "g", null],
    ["12 g", "g", null],
    ["", "g", null],
    ["12.300", "kg", 12.3], // other units keep the decimal point
    ["12.300", undefined, 12.3],
  ])("%j em %j → %j", (texto, unidade, esperado) => {
    expect(lerNumero(texto, unidade)).toBe(esperado);
  });
});

describe("números em pt-BR", () => {
  test.each([
    [1200, "g", "1.200 g"],
    [2, "", "2"],
    [2.5, "", "2,50"],
    [72.36, "kg", "72,4 kg"],
    [812.6, "cm³", "813 cm³"],
    [1234567.891, "cm", "1.234.567,9 cm"],
    [-0.5, "%", "-0,5 %"],
    // A value that rounds to zero carries no minus.
    [-0.004, "", "0,00"],
    [-0.04, "kg", "0,0 kg"],
    [-0.4, "g", "0 g"],
    [-0.005, "", "-0,01"],
    // Counts per volume are whole cells: no ",0".
    [6900, "/mm³", "6.900 /mm³"],
    [250000, "/mm3", "250.000 /mm3"],
    [4500, "/µL", "4.500 /µL"],
    [320, "células/mm³", "320 células/mm³"],
    // One that is not whole shows its fraction, never hides it.
    [6.9, "/mm³", "6,9 /mm³"],
    // A count of thousands keeps its decimal.
    [6.9, "mil/mm³", "6,9 mil/mm³"],
  ])("formatarValor(%j, %j) = %j", (valor, unidade, esperado) => {
    expect(formatarValor(valor, unidade)).toBe(esperado);
  });

  test("casasDecimais e formatarNumero", () => {
    expect([casasDecimais("g", 1.5), casasDecimais("cm³", 2), casasDecimais("", 3), casasDecimais("", 3.1)]).toEqual([
      0, 0, 0, 2,
    ]);
    expect(casasDecimais("kg", 70)).toBe(1);
    expect(formatarNumero(0.125, 2)).toBe("0,13");
    expect(formatarNumero(1000, 0)).toBe("1.000");
  });

  test("valorOuTraco", () => {
    expect(valorOuTraco(null, "kg")).toBe("—");
    expect(valorOuTraco(undefined, "kg")).toBe("—");
    expect(valorOuTraco(0, "kg")).toBe("0,0 kg");
  });
});

describe("formatarMudanca", () => {
  test.each([
    [{ change: -1.24, changePercent: -1.7, unit: "kg" }, "-1,2 kg (-1,7 %)"],
    [{ change: 0, changePercent: 0, unit: "kg" }, "0,0 kg (0,0 %)"],
    [{ change: 1.26, changePercent: 2.04, unit: "kg" }, "+1,3 kg (+2,0 %)"],
    [{ change: 35, changePercent: null, unit: "cm³" }, "+35 cm³"],
    [{ change: 2, changePercent: 10, unit: "" }, "+2 (+10,0 %)"],
    [{ change: null, changePercent: null, unit: "kg" }, "—"],
    // Changes that round to zero read as no change, whichever their sign.
    [{ change: -0.001, changePercent: -0.004, unit: "" }, "0,00 (0,0 %)"],
    [{ change: 0.02, changePercent: 0.03, unit: "kg" }, "0,0 kg (0,0 %)"],
    [{ change: 0.04, changePercent: 0.06, unit: "kg" }, "0,0 kg (+0,1 %)"],
  ])("%j → %j", (linha, esperado) => {
    expect(formatarMudanca(linha)).toBe(esperado);
  });
});

// A laboratory result with the decimals it was written with, as the
// program's documents print it; a computed value with those of its size.
describe("resultados de laboratório", () => {
  test.each<[number, string, string]>([
    [2.35, "µUI/mL", "2,35 µUI/mL"],
    [1.015, "", "1,015"],
    [0.465, "µUI/mL", "0,465 µUI/mL"],
    [6500, "/mm³", "6.500 /mm³"],
    [13.5, "g/dL", "13,5 g/dL"],
    [5, "mg/dL", "5 mg/dL"],
    [-3.5, "mEq/L", "-3,5 mEq/L"],
    [5.5 * 18.016, "mg/dL", "99,1 mg/dL"],
    [133 * 0.0113, "mg/dL", "1,50 mg/dL"],
    [1234.56, "U/L", "1.235 U/L"],
    [160, "título", "1/160"],
    [1280, "título", "1/1280"],
  ])("resultadoComUnidade(%j, %j) = %j", (valor, unidade, esperado) => {
    expect(resultadoComUnidade(valor, unidade)).toBe(esperado);
  });
  test("só as medidas de sangue seguem o laboratório", () => {
    expect(formatarMedida(1.015, "", "sangue_densidade_urinaria")).toBe("1,015");
    expect(formatarMedida(1.015, "", "cintura_quadril")).toBe("1,02");
    expect(formatarMedida(72.456, "kg", "peso")).toBe("72,5 kg");
    expect(formatarResultado(2.35, "µUI/mL")).toBe("2,35");
  });
  test.each<[number, string, string | null, string]>([
    [0.5, "mg/L", "<", "< 0,5 mg/L"],
    [2000, "U/L", ">", "> 2.000 U/L"],
    [5, "", "≤", "≤ 5"],
    [80, "título", "<", "< 1/80"],
    [0.5, "mg/L", null, "0,5 mg/L"],
  ])("o limite leva a sua marca: %j %j %j = %j", (valor, unidade, marca, esperado) => {
    expect(resultadoComUnidade(valor, unidade, marca)).toBe(esperado);
    expect(formatarMedida(valor, unidade, "sangue_pcr", marca)).toBe(esperado);
  });
  test("a variação de sangue com as casas dos dois valores", () => {
    expect(casasDaMudancaDeSangue(1.015, 1.025)).toBe(3);
    expect(formatarMudanca({ change: 0.01, changePercent: null, unit: "" }, casasDaMudancaDeSangue(1.015, 1.025))).toBe(
      "+0,010",
    );
    expect(formatarMudanca({ change: -8, changePercent: -8, unit: "mg/dL" }, casasDaMudancaDeSangue(100, 92))).toBe(
      "-8 mg/dL (-8,0 %)",
    );
  });
});
