import { expect, test } from "vitest";

import { diaLocalDoArquivo, textoDaNuvem, textoDoPlano, vistasPresentes } from "./photos";
import type { SessaoDeFotos } from "./types";

test.each<[string, number, string[], string]>([
  ["um arquivo: singular", 1, ["a.jpg"], "1 arquivo ainda está na nuvem e está sendo baixado: a.jpg"],
  [
    "oito: seis nomes e reticências",
    8,
    ["1", "2", "3", "4", "5", "6", "7", "8"],
    "8 arquivos ainda estão na nuvem e estão sendo baixados: 1, 2, 3, 4, 5, 6…",
  ],
  ["seis: sem reticências", 6, ["1", "2", "3", "4", "5", "6"], "6 arquivos ainda estão na nuvem e estão sendo baixados: 1, 2, 3, 4, 5, 6"],
])("nota da nuvem: %s", (_, pending, names, esperado) => {
  expect(textoDaNuvem({ pending, names })).toBe(esperado);
});

test.each<[string, Parameters<typeof textoDoPlano>[0], string]>([
  ["pasta vazia", { plan: "delete", files: 0, records: 0 }, "A pasta está vazia: ela pode ser apagada."],
  [
    "singular",
    { plan: "archive", files: 1, records: 1 },
    "A pasta tem 1 arquivo e 1 exame guardado. Nada é apagado: a pasta vai para “Arquivados”, dentro da pasta de pacientes.",
  ],
  [
    "plural, e zero também",
    { plan: "archive", files: 3, records: 0 },
    "A pasta tem 3 arquivos e 0 exames guardados. Nada é apagado: a pasta vai para “Arquivados”, dentro da pasta de pacientes.",
  ],
])("plano da remoção: %s", (_, plano, esperado) => {
  expect(textoDoPlano(plano)).toBe(esperado);
});

test("a data da galeria é o dia local da gravação do arquivo", () => {
  // 01:30 UTC is still the evening before in São Paulo (the tests' zone).
  expect(diaLocalDoArquivo("2025-03-21T01:30:00+00:00")).toBe("20/03/2025");
  expect(diaLocalDoArquivo("2025-03-21T12:00:00+00:00")).toBe("21/03/2025");
});

test("as vistas presentes, na ordem em que aparecem", () => {
  const sessoes: SessaoDeFotos[] = [
    { date: "2025-03-20", photos: [{ path: "a", name: "a", view: "side" }, { path: "b", name: "b", view: null }] },
    { date: "2025-02-10", photos: [{ path: "c", name: "c", view: "front" }, { path: "d", name: "d", view: "side" }] },
  ];
  expect(vistasPresentes(sessoes)).toEqual(["side", "front"]);
});
