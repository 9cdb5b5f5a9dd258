import { expect, test } from "vitest";

import {
  arquivoDaExportacao,
  minutosDoCampo,
  notaDaConexao,
  textoDaConexao,
  textoDaReconstrucao,
  textoDoContexto,
  textoParaGuardar,
} from "./settings_texts";

test.each<[number, number, string]>([
  [1, 1, "1 exame de 1 paciente."],
  [0, 0, "0 exames de 0 pacientes."],
  [12, 3, "12 exames de 3 pacientes."],
])("reconstrução com %i exames de %i pacientes", (exames, pacientes, texto) => {
  expect(textoDaReconstrucao(exames, pacientes)).toBe(texto);
});

test.each<[string, number]>([
  ["", 0],
  ["abc", 0],
  ["-3", 0],
  ["15", 15],
  [" 7 ", 7],
  ["1,5", 1.5],
])("minutos de %j", (texto, minutos) => {
  expect(minutosDoCampo(texto)).toBe(minutos);
});

test.each<[string, string | null, string]>([
  ["Instruções\nsegunda linha\n\n\n", "Instruções\nsegunda linha", ""],
  ["  igual  ", "igual", ""],
  ["mudado", "de fábrica", "mudado"],
  ["sem fábrica", null, "sem fábrica"],
])("guardar %j contra a fábrica %j", (texto, fabrica, guardado) => {
  expect(textoParaGuardar(texto, fabrica)).toBe(guardado);
});

const LISTA = ["a/um", "b/dois", "c/tres", "d/quatro"];

test.each<[string, string]>([
  ["", "Exemplos: a/um, b/dois, c/tres."],
  ["  d/quatro ", "Exemplos: a/um, b/dois, c/tres."],
  ["x/outro", 'Atenção: "x/outro" não está na lista. Alguns exemplos: a/um, b/dois, c/tres.'],
])("nota da conexão com o modelo %j", (modelo, nota) => {
  expect(notaDaConexao(LISTA, modelo)).toBe(nota);
});

test("a conexão conta os modelos", () => {
  expect(textoDaConexao(["um"])).toBe("1 modelo disponíveis");
  expect(textoDaConexao(LISTA)).toBe("4 modelos disponíveis");
  expect(notaDaConexao(["só"], "só")).toBe("Exemplos: só.");
});

test.each<[number, number, boolean, string]>([
  [40, 52, true, "Cabem 40 de 52 termos; os 12 do fim ficam de fora."],
  [52, 52, false, "Todos os 52 termos cabem."],
])("contexto com %i de %i termos", (usados, total, aviso, texto) => {
  expect(textoDoContexto(usados, total)).toEqual({ aviso, texto });
});

test.each<[string, string | null]>([
  ["3 medidas em /tmp/saida/Medidas 2026-03-10.csv", "/tmp/saida/Medidas 2026-03-10.csv"],
  ["12 medidas em /home/x em y/Medidas 2026-03-10.csv", "/home/x em y/Medidas 2026-03-10.csv"],
  ["sem caminho", null],
])("arquivo exportado em %j", (resposta, arquivo) => {
  expect(arquivoDaExportacao(resposta)).toBe(arquivo);
});
