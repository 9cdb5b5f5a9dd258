import { describe, expect, test } from "vitest";

import {
  acrescentarModelo,
  consultaMostrada,
  detalhesDaAvaliacao,
  exameAntigo,
  leiturasDosSintomas,
  paresDeSintomas,
  tiposDoDia,
  variacaoDaConsulta,
  variacaoDesdeReferencia,
} from "./report";
import type { Consulta, MetricaDaConsulta, RegistroDaConsulta } from "./types";

const metrica = (key: string, value: number, previous: number | null, resto: Partial<MetricaDaConsulta> = {}) => ({
  key,
  label: key,
  unit: "",
  value,
  previous,
  previousAt: null,
  previousDays: null,
  change: previous === null ? null : value - previous,
  ...resto,
});

test.each<[string, number | null, boolean]>([
  ["sem data anterior conta como 0", null, false],
  ["um ano exato ainda não é antigo", 365, false],
  ["366 dias é antigo", 366, true],
  ["400 dias é antigo", 400, true],
])("exameAntigo: %s", (_, previousDays, esperado) => {
  expect(exameAntigo({ previousDays })).toBe(esperado);
});

test.each<[string, Pick<MetricaDaConsulta, "change" | "previous" | "unit">, string]>([
  ["queda com percentual sobre o valor anterior", { change: -1.5, previous: 79.96, unit: "kg" }, "-1,5 kg (-1,9 %)"],
  ["alta leva o sinal nos dois", { change: 2, previous: 40, unit: "cm" }, "+2,0 cm (+5,0 %)"],
  ["anterior 0: sem percentual", { change: 38, previous: 0, unit: "%" }, "+38,0 %"],
  ["anterior negativo: percentual sobre o valor absoluto", { change: 1, previous: -4, unit: "" }, "+1 (+25,0 %)"],
  ["sem anterior nem mudança", { change: null, previous: null, unit: "kg" }, "0,0 kg"],
  ["sem mudança, sem sinal", { change: 0, previous: 29.2, unit: "kg/m²" }, "0,0 kg/m² (0,0 %)"],
])("variacaoDaConsulta: %s", (_, m, esperado) => {
  expect(variacaoDaConsulta(m)).toBe(esperado);
});

test.each<[string, { change: number | null; changePercent: number | null; unit: string }, string]>([
  ["com percentual", { change: -1.5, changePercent: -1.8759, unit: "kg" }, "-1,5 kg (-1,9 %)"],
  ["sem percentual", { change: 38, changePercent: null, unit: "%" }, "+38,0 %"],
  ["mudança ausente conta como 0", { change: null, changePercent: null, unit: "cm³" }, "0 cm³"],
])("variacaoDesdeReferencia: %s", (_, l, esperado) => {
  expect(variacaoDesdeReferencia(l)).toBe(esperado);
});

test.each<[string, string, string]>([
  ["campo vazio", "", "Meia 20-30."],
  ["só brancos dão lugar ao modelo", "  \n ", "Meia 20-30."],
  ["texto aparado, um branco e o modelo", " Drenagem.  ", "Drenagem. Meia 20-30."],
])("acrescentarModelo: %s", (_, texto, esperado) => {
  expect(acrescentarModelo(texto, "Meia 20-30.")).toBe(esperado);
});

describe("sintomas", () => {
  const metricas = [
    metrica("peso", 80, 79),
    metrica("sintoma_dor", 4, 7),
    metrica("sintoma_peso", 5, null),
    metrica("sintoma_cansaco", 3, 4),
  ];

  test("um par [antes, hoje] por sintoma com nota anterior, na ordem do dia", () => {
    expect(paresDeSintomas(metricas)).toEqual([
      [7, 4],
      [4, 3],
    ]);
  });

  test("as leituras casam pela posição; null e resposta ausente ficam sem leitura", () => {
    expect([...leiturasDosSintomas(metricas, ["melhora de 3 pontos", null])]).toEqual([
      ["sintoma_dor", "melhora de 3 pontos"],
    ]);
    expect(leiturasDosSintomas(metricas, null).size).toBe(0);
  });
});

test("os tipos do dia, sem repetir, na ordem dos registros", () => {
  const registro = (kind: string) => ({ kind }) as RegistroDaConsulta;
  expect(tiposDoDia(["bioimpedance", "clinical", "bioimpedance", "symptoms"].map(registro))).toBe(
    "Bioimpedância · Ficha clínica · Sintomas",
  );
});

test("a consulta mostrada: o dia escolhido se houver, senão a mais recente", () => {
  const lista = ["2025-03-20", "2025-02-10"].map((date) => ({ date }) as Consulta);
  expect(consultaMostrada(lista, null)?.date).toBe("2025-03-20");
  expect(consultaMostrada(lista, "2025-02-10")?.date).toBe("2025-02-10");
  expect(consultaMostrada(lista, "2024-01-01")?.date).toBe("2025-03-20");
  expect(consultaMostrada([], "2025-02-10")).toBeNull();
});

describe("avaliação clínica sem as referências da tabela de sangue", () => {
  const sangue = (id: string, hora: string, metricas: string[], detalhes: [string, string][]): RegistroDaConsulta => ({
    id,
    kind: "blood",
    measuredAt: `2025-03-05T${hora}:00`,
    source: null,
    note: null,
    metrics: metricas.map((label) => ({ key: `sangue_${label}`, label, value: 1, unit: "" })),
    details: detalhes.map(([label, value]) => ({ label, value })),
  });
  // Two collections of the day (fasting and after a load) and the form.
  const registros: RegistroDaConsulta[] = [
    sangue("s7", "07:00", ["Glicose", "Ferritina"], [
      ["Glicose (referência)", "70 a 99"],
      ["Ferritina (referência)", "15 a 150 ng/mL"],
      ["Jejum", "12 horas"],
    ]),
    sangue("s9", "09:00", ["Glicose"], [
      ["Glicose (referência)", "até 140"],
      ["Glicose (referência)", "outra faixa"],
    ]),
    {
      id: "f",
      kind: "clinical",
      measuredAt: "2025-03-05T10:00:00",
      source: null,
      note: null,
      metrics: [],
      details: [
        { label: "Tipo", value: "Tipo II" },
        { label: "Ferritina (referência)", value: "escrita à mão" },
      ],
    },
  ];
  const textos = (d: { label: string; value: string }[]) => d.map((x) => `${x.label}: ${x.value}`);
  const tabela = (measuredAt: string) => ({ measuredAt, metrics: [{ key: "k", label: "Glicose (09:00)", value: 1, unit: "" }], details: [] });

  test("a tabela do dia leva as referências de cada coleta; o resto fica", () => {
    expect(textos(detalhesDaAvaliacao(registros, tabela("2025-03-05T09:00:00")))).toEqual([
      "Jejum: 12 horas",
      "Glicose (referência): outra faixa",
      "Tipo: Tipo II",
      "Ferritina (referência): escrita à mão",
    ]);
  });
  test("sem tabela, ou com a tabela de outro dia, tudo é achado", () => {
    expect(detalhesDaAvaliacao(registros, null)).toHaveLength(7);
    expect(detalhesDaAvaliacao(registros, { ...tabela("2025-03-05T09:00:00"), metrics: [] })).toHaveLength(7);
    expect(detalhesDaAvaliacao(registros, tabela("2025-01-05T08:00:00"))).toHaveLength(7);
  });
});
