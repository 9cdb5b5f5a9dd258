import { render } from "@testing-library/react";
import { expect, test } from "vitest";

import { TELA_DE_EXEMPLO } from "./test_data";
import { Mostrador, TelaDoPaciente } from "./TelaDoPaciente";
import type { DadosDoMostrador, RespostaDaTela } from "./types";

const mostrador = (extra: Partial<DadosDoMostrador>): DadosDoMostrador => ({
  key: "gordura",
  label: "Gordura corporal",
  unit: "%",
  value: 37,
  min: 5,
  max: 60,
  healthyLow: null,
  healthyHigh: null,
  reference: null,
  position: 0.5818,
  previous: null,
  previousPosition: null,
  status: "above",
  changeNote: null,
  note: null,
  ...extra,
});

// The DOM gives the style back normalised ("10.0%" reads "10%").
const estilo = (el: Element | null) => (el as HTMLElement | null)?.getAttribute("style") ?? null;

test("a tela do exemplo: nome, mostradores, silhueta e os dois pentágonos", () => {
  const { container } = render(<TelaDoPaciente tela={TELA_DE_EXEMPLO} nome="  Maria Souza " />);
  expect(container.querySelector(".tela-paciente h1")?.textContent).toBe("Maria Souza");
  expect(container.querySelector(".comparado-com")).toBeNull();
  expect([...container.querySelectorAll(".mostrador")].map((m) => [m.className, m.querySelector(".valor")?.textContent])).toEqual([
    ["mostrador unknown", "78,4\u2009kg"],
    ["mostrador above", "28,8\u2009kg/m²"],
    ["mostrador above", "37,0\u2009%"],
    ["mostrador within", "45,9\u2009%"],
  ]);
  expect([...container.querySelectorAll(".pentagono figcaption")].map((f) => f.textContent)).toEqual([
    "Gordura por segmento",
    "Músculo por segmento",
  ]);
  // No earlier weighing: no dashed outline.
  expect(container.querySelector(".area-anterior-do-pentagono")).toBeNull();
  expect([...container.querySelectorAll(".segmentos-do-corpo li")].map((l) => l.textContent)).toEqual([
    "Braços 34,5 % 7 % abaixo da média do corpo",
    "Tronco 35,1 % 5 % abaixo da média do corpo",
    "Pernas 40,1 % 8 % acima da média do corpo",
    "Pernas / tronco 1,14 as pernas têm 1,14 vezes a gordura do tronco",
  ]);
  expect([...container.querySelectorAll(".lados li")].map((l) => [l.textContent, l.querySelector("small")?.className ?? ""])).toEqual([
    ["Gordura dos braços 34,1 % à direita · 34,9 % à esquerda os dois lados iguais", ""],
    ["Gordura das pernas 40,2 % à direita · 40,0 % à esquerda os dois lados iguais", ""],
    ["Músculo dos braços 2,4 kg à direita · 2,3 kg à esquerda direita 4 % maior", "diferenca"],
    ["Músculo das pernas 7,5 kg à direita · 7,5 kg à esquerda os dois lados iguais", ""],
  ]);
});

test("a silhueta pinta cada parte pela gordura relativa; a que falta fica na cor da linha", () => {
  const tela: RespostaDaTela = {
    ...TELA_DE_EXEMPLO,
    body: [
      { key: "pernas", label: "Pernas", fatPercent: 44, relativeToBody: 1.3 },
      { key: "bracos", label: "Braços", fatPercent: 20, relativeToBody: null },
    ],
    legsToTrunk: null,
  };
  const { container } = render(<TelaDoPaciente tela={tela} nome="" />);
  const cores = (parte: string) => [...container.querySelectorAll(`[data-parte="${parte}"]`)].map((p) => p.getAttribute("fill"));
  expect(cores("pernas")).toEqual(Array(2).fill("color-mix(in srgb, var(--destaque) 85%, var(--painel))"));
  expect(cores("bracos")).toEqual(Array(2).fill("color-mix(in srgb, var(--destaque) 43%, var(--painel))"));
  expect(cores("tronco")).toEqual(["var(--linha)"]);
  expect(container.querySelector("h1")).toBeNull();
  expect([...container.querySelectorAll(".segmentos-do-corpo li")].map((l) => l.textContent)).toEqual([
    "Pernas 44,0 % 30 % acima da média do corpo",
    "Braços 20,0 %",
  ]);
});

test("um pentágono sem posições não é desenhado; o outro sim, tracejado só com todas as anteriores", () => {
  const radar = TELA_DE_EXEMPLO.radar!;
  const tela: RespostaDaTela = {
    ...TELA_DE_EXEMPLO,
    earlier: { measuredAt: "2024-03-15T14:05:09", when: "há 1 ano" },
    radar: {
      ...radar,
      axes: radar.axes.map((e, i) => ({
        ...e,
        fatPosition: null,
        previousMusclePosition: 0.5,
        previousFatPosition: i === 0 ? null : 0.5,
      })),
    },
  };
  const { container } = render(<TelaDoPaciente tela={tela} nome="Maria" />);
  expect(container.querySelector(".comparado-com")?.textContent).toBe(
    "Comparado com a pesagem de 15/03/2024 (há 1 ano). A marca vazada na régua e o contorno tracejado mostram como era.",
  );
  const figuras = container.querySelectorAll(".pentagono");
  expect([...figuras].map((f) => f.querySelector("figcaption")?.textContent)).toEqual(["Músculo por segmento"]);
  expect(figuras[0].querySelector("svg")?.getAttribute("aria-label")).toBe("Músculo por segmento");
  expect(figuras[0].querySelector(".area-anterior-do-pentagono")?.getAttribute("d")).toBe(
    "M130.0 91.0 L167.1 117.9 L152.9 161.6 L107.1 161.6 L92.9 117.9 Z",
  );
  expect(figuras[0].querySelectorAll(".grade-do-pentagono path")).toHaveLength(3);
  expect(figuras[0].querySelectorAll(".grade-do-pentagono line")).toHaveLength(5);
  expect([...figuras[0].querySelectorAll(".valor-do-pentagono")].map((t) => t.textContent)).toEqual([
    "26,8 kg",
    "2,3 kg",
    "7,5 kg",
    "7,5 kg",
    "2,4 kg",
  ]);
});

test.each<[string, Partial<DadosDoMostrador>, string | null]>([
  ["sem faixa", {}, null],
  ["faixa completa", { healthyLow: 10.5, healthyHigh: 32 }, "left: 10%; width: 39.1%;"],
  ["só o limite de cima vai do começo da régua", { healthyHigh: 25.2 }, "left: 0%; width: 36.7%;"],
  ["só o de baixo vai até o fim", { healthyLow: 18.5 }, "left: 24.5%; width: 75.5%;"],
])("mostrador %s", (_, extra, faixa) => {
  const { container } = render(<Mostrador d={mostrador(extra)} />);
  expect(estilo(container.querySelector(".faixa-saudavel"))).toBe(faixa);
});

test("mostrador: referência, marca anterior com a dica e as notas", () => {
  const { container } = render(
    <Mostrador
      d={mostrador({ reference: 25.2, previous: 38.25, previousPosition: 0.605, changeNote: "-1,3 % desde a última", note: "referência de 25 %" })}
    />,
  );
  expect(estilo(container.querySelector(".marca-referencia"))).toBe("left: 36.7%;");
  const anterior = container.querySelector(".marcador-da-regua.anterior");
  expect(estilo(anterior)).toBe("left: 60.5%;");
  expect(anterior?.getAttribute("title")).toBe("Antes: 38,3 %");
  expect(estilo(container.querySelector(".marcador-da-regua:not(.anterior)"))).toBe("left: 58.2%;");
  expect([...container.querySelectorAll("small")].map((s) => [s.className, s.textContent])).toEqual([
    ["", "\u2009%"],
    ["mudanca", "-1,3 % desde a última"],
    ["", "referência de 25 %"],
  ]);
});

test("mostrador de um valor sem unidade: sem casas e sem unidade", () => {
  const { container } = render(<Mostrador d={mostrador({ unit: "", value: 8.6, label: "Gordura visceral", status: "below" })} />);
  expect(container.querySelector(".mostrador")?.className).toBe("mostrador below");
  expect(container.querySelector(".valor")?.textContent).toBe("9");
  expect(container.querySelector(".valor small")).toBeNull();
});
