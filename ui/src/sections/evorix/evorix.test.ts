import { describe, expect, test } from "vitest";

import {
  aplicacaoAnterior,
  aplicacoesGuardadas,
  mudancaDoEvorix,
  paresParaComparar,
  SINTOMAS_VAZIOS,
  ultimosSintomas,
} from "./evorix";
import type { History, RegistroDoHistorico } from "./types";

const registro = (
  kind: string,
  measuredAt: string,
  metricas: [string, number][] = [],
  respostas: string[] = [],
): RegistroDoHistorico => ({
  id: `${kind}-${measuredAt}`,
  kind,
  measuredAt,
  metrics: metricas.map(([key, value]) => ({ key, label: key, value, unit: "" })),
  details: respostas.map((value, i) => ({ label: `p${i}`, value })),
});

describe("mudança do total", () => {
  test.each([
    [40, 40, "Igual ao de 01/03/2026: 40 de 150."],
    [37, 40, "Queda de 3 pontos desde 01/03/2026 (era 40)."],
    [52, 40, "Aumento de 12 pontos desde 01/03/2026 (era 40)."],
  ])("hoje %i, antes %i", (hoje, antes, texto) => {
    expect(mudancaDoEvorix(hoje, antes, "2026-03-01T09:00:00")).toBe(texto);
  });
});

describe("aplicações guardadas", () => {
  const historia: History = {
    records: [
      registro("evorix", "2026-01-10T09:00:00", [["evorix_total", 60]], ["1", "2"]),
      registro("evorix", "2026-03-01T09:00:00", [], ["3"]),
      registro("symptoms", "2026-04-01T10:00:00", [["sintoma_dor", 4]]),
      registro("evorix", "2025-12-01T09:00:00", [["evorix_total", 70]]),
    ],
  };

  test("a mais recente é a anterior, mesmo sem total", () => {
    expect(aplicacaoAnterior(historia)).toEqual({ total: null, measuredAt: "2026-03-01T09:00:00" });
    expect(aplicacaoAnterior({ records: [] })).toBeNull();
    expect(aplicacaoAnterior(null)).toBeNull();
  });

  test("a tabela vem da mais nova para a mais antiga, com as respostas em ordem", () => {
    expect(aplicacoesGuardadas(historia).map((a) => [a.data, a.total, a.respostas])).toEqual([
      ["01/03/2026", null, "3"],
      ["10/01/2026", 60, "1 · 2"],
      ["01/12/2025", 70, ""],
    ]);
  });
});

describe("últimos sintomas guardados", () => {
  test("o registro mais recente, com a data curta", () => {
    const g = ultimosSintomas({
      records: [
        registro("symptoms", "2026-02-05T10:00:00", [["sintoma_dor", 7]]),
        registro("symptoms", "2026-03-09T23:30:00", [["sintoma_dor", 5], ["sintoma_inchaco", 2]]),
        registro("evorix", "2026-04-01T09:00:00", [["evorix_total", 30]]),
      ],
    });
    expect(g?.data).toBe("09/03/26");
    expect([...(g?.valores ?? [])]).toEqual([
      ["sintoma_dor", 5],
      ["sintoma_inchaco", 2],
    ]);
    expect(ultimosSintomas({ records: [] })).toBeNull();
  });

  test("só os sintomas com valor guardado e nota de hoje vão comparar, na ordem do painel", () => {
    const guardados = { data: "09/03/26", valores: new Map([["sintoma_inchaco", 2], ["sintoma_dor", 5], ["sintoma_peso", 1]]) };
    expect(paresParaComparar({ ...SINTOMAS_VAZIOS, swelling: 6, pain: 0, bruising: 3 }, guardados)).toEqual({
      pares: [
        [5, 0],
        [2, 6],
      ],
      campos: ["pain", "swelling"],
    });
    expect(paresParaComparar({ ...SINTOMAS_VAZIOS, pain: 4 }, null)).toEqual({ pares: [], campos: [] });
  });
});
