import { expect, test } from "vitest";

import { paciente } from "../../test_support/patients";
import {
  agruparAchados,
  ajustarDias,
  cadastrosParecidos,
  pastasDaJuncao,
  diaCurto,
  diasDasConsultas,
  diasPadrao,
  notaDaFicha,
  textoDaVariacao,
  textoDoAchado,
  textoDosDias,
} from "./history_view";
import type { Record as Registro } from "./types";

const registro = (id: string, measuredAt: string): Registro => ({
  id,
  kind: "bioimpedance",
  measuredAt,
  source: null,
  note: null,
  metrics: [],
});

test("os dias das consultas vêm na ordem dos registros, sem repetir", () => {
  const registros = [
    registro("a", "2026-03-10T11:00:00"),
    registro("b", "2026-03-10T10:00:00"),
    registro("c", "2025-12-01T09:00:00"),
  ];
  expect(diasDasConsultas(registros)).toEqual(["2026-03-10", "2025-12-01"]);
  expect(diasDasConsultas([])).toEqual([]);
});

const DIAS = ["2026-03-10", "2025-12-01", "2025-06-02"];

test.each<[string, { de: string; ate: string }, string[], string | null, string | null, { de: string; ate: string }]>([
  ["sem referência: a mais antiga e a mais nova", { de: "x", ate: "y" }, DIAS, null, null, { de: "2025-06-02", ate: "2026-03-10" }],
  ["a referência é o De padrão", { de: "x", ate: "y" }, DIAS, "2025-12-01", "2025-12-01", { de: "2025-12-01", ate: "2026-03-10" }],
  ["uma referência que não é dia de consulta não conta", { de: "x", ate: "y" }, DIAS, "2024-01-01", "2024-01-01", { de: "2025-06-02", ate: "2026-03-10" }],
  ["a escolha do usuário fica", { de: "2025-12-01", ate: "2025-12-01" }, DIAS, null, null, { de: "2025-12-01", ate: "2025-12-01" }],
  ["marcar a referência leva o De até ela", { de: "2025-06-02", ate: "2025-12-01" }, DIAS, "2026-03-10", null, { de: "2026-03-10", ate: "2025-12-01" }],
  ["dia escolhido removido: os dois voltam ao padrão", { de: "2025-12-01", ate: "2025-12-01" }, ["2026-03-10", "2025-06-02"], null, null, { de: "2025-06-02", ate: "2026-03-10" }],
  ["desmarcar a referência não mexe no De", { de: "2025-12-01", ate: "2026-03-10" }, DIAS, null, "2025-12-01", { de: "2025-12-01", ate: "2026-03-10" }],
])("%s", (_, escolha, datas, referencia, anterior, esperado) => {
  expect(ajustarDias(escolha, datas, referencia, anterior)).toEqual(esperado);
});

test("sem mudança, a mesma escolha volta (nada a reajustar)", () => {
  const escolha = diasPadrao(DIAS, null);
  expect(ajustarDias(escolha, DIAS, null, null)).toBe(escolha);
});

test("candidatos a juntar: acentos, caixa e espaços não contam; o mesmo nome nunca é candidato", () => {
  const lista = [paciente("Paciente Três"), paciente("paciente  tres"), paciente("Paciente Treze"), paciente(" Paciente Tres ")];
  expect(cadastrosParecidos(lista, "paciente  tres", null).map((p) => p.name)).toEqual(["Paciente Três", " Paciente Tres "]);
  expect(cadastrosParecidos(lista, "Paciente Três ", null).map((p) => p.name)).toEqual(["paciente  tres", " Paciente Tres "]);
});

test("candidatos a juntar: a pasta a que o nome leva nunca é oferecida", () => {
  const lista = [paciente("Luiza Andrade"), paciente("Luíza  Andrade"), paciente("Ana")];
  const propria = { path: "/pacientes/Luiza Andrade", folderName: "Luiza Andrade" };
  // The accent is dropped from the folder's name: the typed name's own folder.
  expect(cadastrosParecidos(lista, "Luíza Andrade", propria).map((p) => p.name)).toEqual(["Luíza  Andrade"]);
  expect(cadastrosParecidos([paciente("Luiza Andrade")], "Luíza Andrade", propria)).toEqual([]);
  // Known by its path as well as by its name.
  expect(cadastrosParecidos(lista, "Luíza Andrade", { path: "/pacientes/Luíza  Andrade", folderName: "x" }).map((p) => p.name)).toEqual([
    "Luiza Andrade",
  ]);
  // A folder spelt exactly as typed is a look-alike when the name leads to another folder.
  const duas = [paciente("Lucia Ferraz"), paciente("Lúcia Ferraz")];
  const daChave = { path: "/pacientes/Lucia Ferraz", folderName: "Lucia Ferraz" };
  expect(cadastrosParecidos(duas, "Lúcia Ferraz", daChave).map((p) => p.name)).toEqual(["Lúcia Ferraz"]);
  expect(cadastrosParecidos(duas, "lucia ferraz", daChave).map((p) => p.name)).toEqual(["Lúcia Ferraz"]);
  // The hand-made folder alone is the name's own, however the name is typed.
  const feita = { path: "/pacientes/Lúcia Ferraz", folderName: "Lúcia Ferraz" };
  expect(cadastrosParecidos([paciente("Lúcia Ferraz")], "Lucia Ferraz", feita)).toEqual([]);
  expect(cadastrosParecidos([paciente("Lúcia Ferraz")], "Lúcia Ferraz", feita)).toEqual([]);
});

test("a nota da ficha diz quantas consultas ficaram de fora", () => {
  const ficha = (n: number, omitted: number) => ({ dates: Array.from({ length: n }, (_, i) => `2026-01-${i + 10}`), rows: [], omitted });
  expect(notaDaFicha(ficha(8, 3))).toMatch(/^As 8 consultas mais recentes numa folha só, .* Paisagem na janela de impressão\. 3 consultas mais antigas ficaram de fora\.$/);
  expect(notaDaFicha(ficha(4, 1))).toMatch(/impressão\. 1 consulta mais antiga ficou de fora\.$/);
  expect(notaDaFicha(ficha(2, 0))).toMatch(/impressão\.$/);
  expect(notaDaFicha(ficha(1, 0))).toMatch(/^A consulta mais recente numa folha só, com as medidas/);
  expect(notaDaFicha(ficha(1, 4))).toMatch(/^A consulta mais recente .* 4 consultas mais antigas ficaram de fora\.$/);
});

test("textos curtos", () => {
  expect(diaCurto("2026-01-05")).toBe("05/01/26");
  expect(textoDosDias(0)).toBe("mesma consulta");
  expect(textoDosDias(-127)).toBe("127 dias entre as consultas");
  expect(textoDaVariacao(1.25, "kg")).toBe("+1,3 kg");
  expect(textoDaVariacao(-1200, "g")).toBe("-1.200 g");
  expect(textoDaVariacao(0, "%")).toBe("0,0 %");
});

test("os achados agrupados por registro, na ordem da resposta", () => {
  const achado = (recordId: string, label: string) => ({ recordId, field: "metric", label, text: "1" });
  const grupos = agruparAchados([achado("a", "Peso"), achado("b", "Dor"), achado("a", "Gordura")]);
  expect([...grupos.keys()]).toEqual(["a", "b"]);
  expect(grupos.get("a")?.map((x) => x.label)).toEqual(["Peso", "Gordura"]);
});

test("o texto de um achado de medida se escreve como as medidas do registro", () => {
  const achado = (field: string, text: string) => ({ recordId: "r", field, label: "x", text });
  const casos: [string, string, string][] = [
    ["metric", "0.7743362831858407", "0,77"],
    ["metric", "72.5 kg", "72,5 kg"],
    ["metric", "80 cm", "80,0 cm"],
    ["metric", "1200 g", "1.200 g"],
    ["metric", "812.6 cm³", "813 cm³"],
    ["metric", "-0.004", "0,00"],
    ["metric", "6", "6"],
    ["metric", "32 ng/mL", "32,0 ng/mL"],
    // Not a number with its unit: shown as the program wrote it.
    ["metric", "alto", "alto"],
    // Notes and details keep their own text, points and all.
    ["note", "tomou 2.5 mg", "tomou 2.5 mg"],
    ["detail", "0.5", "0.5"],
  ];
  for (const [campo, texto, esperado] of casos) expect(textoDoAchado(achado(campo, texto)), texto).toBe(esperado);
});

test("as pastas de uma junção: a do nome primeiro, cada uma com os seus exames; fica a da grafia digitada", () => {
  const duas = [paciente("Conceicao Araujo", {}, { records: 2 }), paciente("Conceição Araújo", {}, { records: 1 })];
  const daChave = { path: "/pacientes/Conceicao Araujo", folderName: "Conceicao Araujo" };
  expect(pastasDaJuncao(duas, "Conceição Araújo", daChave)).toEqual({
    pastas: [
      { name: "Conceicao Araujo", records: 2 },
      { name: "Conceição Araújo", records: 1 },
    ],
    fica: { name: "Conceição Araújo", records: 1 },
  });
  // Typed in another spelling than both: the folder the name leads to stays.
  expect(pastasDaJuncao(duas, "conceicao araujo", daChave).fica).toEqual({ name: "Conceicao Araujo", records: 2 });
  // Without a folder of its own yet, the name as typed is where they go.
  expect(pastasDaJuncao([paciente("Rita Conceição", {}, { records: 1 })], "Rita Conceicao", null)).toEqual({
    pastas: [
      { name: "Rita Conceicao", records: 0 },
      { name: "Rita Conceição", records: 1 },
    ],
    fica: { name: "Rita Conceicao", records: 0 },
  });
  expect(pastasDaJuncao([paciente("Ana")], "Ana", null)).toEqual({ pastas: [], fica: null });
});
