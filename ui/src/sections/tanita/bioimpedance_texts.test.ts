import { expect, test } from "vitest";

import {
  conferenciaDaSuspeita,
  dataEHora,
  marcasDasPesagens,
  notaDaRazao,
  pesagemMaisNova,
  pesagensPorSlot,
  pesoCurto,
  textoDaSuspeita,
  textoDosLados,
} from "./bioimpedance_texts";
import type { Measurement } from "./types";

const pesagem = (id: number, slot: number, extra: Partial<Measurement> = {}): Measurement => ({
  id,
  slot,
  measuredAt: "2025-03-20T09:30:00",
  sex: "female",
  weightKg: 70,
  ...extra,
});

test("as pesagens por slot: slots em ordem numérica, pesagens na ordem do cartão", () => {
  const grupos = pesagensPorSlot([pesagem(0, 10), pesagem(1, 2), pesagem(2, 10), pesagem(3, 1), pesagem(4, 2)]);
  expect(grupos.map((g) => [g.slot, g.pesagens.map((p) => p.id)])).toEqual([
    [1, [3]],
    [2, [1, 4]],
    [10, [0, 2]],
  ]);
});

test("o cartão abre na pesagem mais nova, de qualquer slot; de horas iguais, a que vem depois", () => {
  const em = (id: number, slot: number, measuredAt: string) => pesagem(id, slot, { measuredAt });
  const cartao = [em(0, 1, "2025-03-20T09:30:00"), em(1, 1, "2026-05-04T09:20:00"), em(2, 3, "2016-02-01T10:00:00")];
  expect(pesagemMaisNova(cartao)?.id).toBe(1);
  expect(pesagemMaisNova([...cartao, em(3, 2, "2026-05-04T09:20:00")])?.id).toBe(3);
  expect(pesagemMaisNova([])).toBeUndefined();
});

test("uma pesagem em duas suspeitas leva o texto da última", () => {
  const marcas = marcasDasPesagens([
    { slot: 3, suspicion: "sexDiffers", detail: "muda de sexo", ids: [2, 3] },
    { slot: 3, suspicion: "heightDiffers", detail: "172 contra 158", ids: [3] },
  ]);
  expect([...marcas.entries()]).toEqual([
    [2, "o slot muda de sexo entre as pesagens — muda de sexo"],
    [3, "a altura muda demais entre as pesagens — 172 contra 158"],
  ]);
});

test("uma data que se lê de dois jeitos pede que se confira a data, não outra pessoa", () => {
  const data = { slot: 1, suspicion: "dateOrderUnclear", detail: "a pesagem ficou em 12/01/2016", ids: [0] };
  expect(`${textoDaSuspeita(data)}. ${conferenciaDaSuspeita(data)}`).toBe(
    "a data da pesagem se lê de dois jeitos — a pesagem ficou em 12/01/2016. Confira a data da pesagem antes de guardar no histórico.",
  );
  expect(conferenciaDaSuspeita({ ...data, suspicion: "sexDiffers" })).toBe(
    "Confira se o cartão tem pesagem de outra pessoa antes de guardar no histórico.",
  );
});

test.each([
  ["2025-03-20T09:30:00", "20/03/2025 09:30"],
  ["2025-01-10T00:00:00", "10/01/2025 00:00"],
  ["2024-02-29", "29/02/2024 00:00"],
])("%s é escrito %s", (momento, texto) => {
  expect(dataEHora(momento)).toBe(texto);
});

test.each([
  [84.64, "84,6"],
  [80, "80"],
  [1234.56, "1.234,6"],
])("o peso %s na lista: %s", (kg, texto) => {
  expect(pesoCurto(kg)).toBe(texto);
});

test.each([
  [1.1424, "o tronco", "as pernas têm 14,2 % mais gordura que o tronco"],
  [0.85, "os braços", "as pernas têm 15,0 % menos gordura que os braços"],
  [1, "o tronco", "as pernas têm 0,0 % menos gordura que o tronco"],
])("razão %s", (v, comparacao, nota) => {
  expect(notaDaRazao(v, comparacao)).toBe(nota);
});

test.each([
  [
    "pernas e braços diferentes",
    { legRightMuscleKg: 7.6, legLeftMuscleKg: 7.5, armRightMuscleKg: 2.4, armLeftMuscleKg: 2.3 },
    "Nesta pesagem os lados diferem em 0,1 kg nas pernas e 0,1 kg nos braços. Quanto maior a diferença, mais fácil enxergar uma troca.",
  ],
  [
    "só as pernas conhecidas",
    { legRightMuscleKg: 7.0, legLeftMuscleKg: 8.25 },
    "Nesta pesagem os lados diferem em 1,3 kg nas pernas. Quanto maior a diferença, mais fácil enxergar uma troca.",
  ],
  [
    "só os braços diferem",
    { legRightMuscleKg: 7.5, legLeftMuscleKg: 7.5, armRightMuscleKg: 2.0, armLeftMuscleKg: 2.5 },
    "Nesta pesagem os lados diferem em 0,0 kg nas pernas e 0,5 kg nos braços. Quanto maior a diferença, mais fácil enxergar uma troca.",
  ],
  [
    "lados iguais",
    { legRightMuscleKg: 7.5, legLeftMuscleKg: 7.5, armRightMuscleKg: 2.3, armLeftMuscleKg: 2.3 },
    "Os dois lados vieram iguais nesta pesagem: para conferir, escolha uma em que eles difiram.",
  ],
  ["sem lados", {}, "Os dois lados vieram iguais nesta pesagem: para conferir, escolha uma em que eles difiram."],
])("conferência dos lados: %s", (_, lados, texto) => {
  expect(textoDosLados(pesagem(0, 1, lados))).toBe(texto);
});
