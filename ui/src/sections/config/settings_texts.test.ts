import { expect, test } from "vitest";

import {
  arquivoDaExportacao,
  avisoDosMinutos,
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

// Only a whole number of minutes is stored; every other entry reads as
// null, so that no slip of typing turns a lock off.
test.each<[string, number | null]>([
  ["15", 15],
  [" 7 ", 7],
  ["0", 0],
  ["060", 60],
  ["4294967295", 4294967295],
  ["", null],
  ["   ", null],
  ["2,5", null],
  ["2.5", null],
  ["-3", null],
  ["+3", null],
  ["1e3", null],
  ["abc", null],
  ["4294967296", null], // past what the program keeps
])("minutos de %j", (texto, minutos) => {
  expect(minutosDoCampo(texto)).toBe(minutos);
});

test.each<[string, number, string]>([
  ["2,5", 60, "“2,5” não é um número inteiro de minutos: a trava continua em 60 minutos."],
  [" 2.5 ", 1, "“2.5” não é um número inteiro de minutos: a trava continua em 1 minuto."],
  ["", 10, "Sem número, nada muda: a trava continua em 10 minutos. Para desligar, digite 0."],
  ["dez", 0, "“dez” não é um número inteiro de minutos: a trava continua desligada."],
  ["", 0, "Sem número, nada muda: a trava continua desligada."],
])("o aviso de %j com %i guardado", (texto, guardado, aviso) => {
  expect(avisoDosMinutos(texto, guardado)).toBe(aviso);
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
