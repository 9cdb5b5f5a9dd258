import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { expect, test, vi } from "vitest";

import { instalarJanelaFalsa } from "../../test_support/fake_window";
import { PainelDeSintomas } from "./PainelDeSintomas";
import type { Sintomas } from "./types";

const FAIXA = (n: number) => (n === 0 ? "none" : n <= 3 ? "mild" : n <= 6 ? "moderate" : "severe");
const CHAVES: Record<keyof Sintomas, string> = {
  pain: "sintoma_dor",
  heaviness: "sintoma_peso",
  bruising: "sintoma_hematomas",
  swelling: "sintoma_inchaco",
};

function abrir(registros: unknown[], extra: Record<string, (a: Record<string, unknown>) => unknown> = {}) {
  return instalarJanelaFalsa({
    ler_historico: () => ({ records: registros }),
    avaliar_sintomas: ({ sintomas }) => ({
      items: Object.entries(sintomas as Sintomas)
        .filter(([, v]) => v !== null)
        .map(([k, v]) => ({ key: CHAVES[k as keyof Sintomas], label: k, score: v, band: FAIXA(v as number) })),
      notes: [],
    }),
    mudancas_de_sintomas: ({ itens }) =>
      (itens as [number, number][]).map(([antes, hoje]) => (antes === hoje ? null : `de ${antes} para ${hoje}`)),
    ...extra,
  });
}

const sintomas = (measuredAt: string, metricas: [string, number][]) => ({
  id: `sintomas-${measuredAt}`,
  kind: "symptoms",
  measuredAt,
  metrics: metricas.map(([key, value]) => ({ key, label: key, value, unit: "" })),
  details: [],
});

const linhas = () =>
  [...document.querySelectorAll("tbody tr")].map((tr) =>
    [...tr.children].filter((_, i) => i !== 1).map((c) => c.textContent),
  );
const cabecalho = () => [...document.querySelectorAll("thead th")].map((c) => c.textContent);
const escolher = (rotulo: string, nota: string) =>
  fireEvent.change(screen.getByLabelText(rotulo), { target: { value: nota } });

test("leitura, comparação com o último registro e a quarta coluna", async () => {
  abrir([
    sintomas("2026-01-02T10:00:00", [["sintoma_dor", 9]]),
    sintomas("2026-03-05T10:00:00", [["sintoma_dor", 6], ["sintoma_inchaco", 4]]),
  ]);
  render(<PainelDeSintomas nome="Ana" />);
  await waitFor(() => expect(cabecalho()).toEqual(["Sintoma", "Hoje", "Leitura", "05/03/26"]));
  expect(linhas()).toEqual([
    ["Dor nas pernas", "não perguntado", "6"],
    ["Peso nas pernas", "não perguntado", "—"],
    ["Facilidade de hematomas", "não perguntado", "—"],
    ["Inchaço no fim do dia", "não perguntado", "4"],
  ]);
  escolher("Dor nas pernas", "2");
  escolher("Facilidade de hematomas", "0");
  escolher("Inchaço no fim do dia", "4");
  await waitFor(() =>
    expect(linhas()).toEqual([
      ["Dor nas pernas", "leve · de 6 para 2", "6"],
      ["Peso nas pernas", "não perguntado", "—"],
      ["Facilidade de hematomas", "nenhum", "—"],
      ["Inchaço no fim do dia", "moderado", "4"],
    ]),
  );
});

test("sem registro guardado não há quarta coluna nem texto de mudança", async () => {
  const { chamadas } = abrir([]);
  render(<PainelDeSintomas nome="Ana" />);
  escolher("Peso nas pernas", "8");
  await waitFor(() => expect(linhas()[1]).toEqual(["Peso nas pernas", "intenso"]));
  expect(cabecalho()).toEqual(["Sintoma", "Hoje", "Leitura"]);
  expect(chamadas.filter((c) => c.nome === "mudancas_de_sintomas").every((c) => (c.argumentos.itens as []).length === 0)).toBe(true);
});

test("guardar manda as quatro notas e a hora local; nova paciente volta ao vazio", async () => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 2, 10, 14, 5, 9));
  const guardados: Record<string, unknown>[] = [];
  abrir([], { guardar_sintomas: (a) => (guardados.push(a), { records: [] }) });
  const { rerender } = render(<PainelDeSintomas nome="Ana" />);
  expect(screen.queryByText("Guardar no histórico")).toBeNull();
  escolher("Dor nas pernas", "5");
  fireEvent.click(await screen.findByText("Guardar no histórico"));
  await waitFor(() => expect(guardados).toHaveLength(1));
  expect(guardados[0]).toEqual({
    nome: "Ana",
    sintomas: { pain: 5, heaviness: null, bruising: null, swelling: null },
    data: "2026-03-10T14:05:09",
  });
  // The scores stay after storing, and go with a new patient.
  expect((screen.getByLabelText("Dor nas pernas") as HTMLSelectElement).value).toBe("5");
  // Another spelling of her name is still her.
  rerender(<PainelDeSintomas nome=" ANA " />);
  expect((screen.getByLabelText("Dor nas pernas") as HTMLSelectElement).value).toBe("5");
  rerender(<PainelDeSintomas nome="Bia" />);
  expect((screen.getByLabelText("Dor nas pernas") as HTMLSelectElement).value).toBe("");
  rerender(<PainelDeSintomas nome="" />);
  escolher("Dor nas pernas", "2");
  await waitFor(() => expect(linhas()[0]).toEqual(["Dor nas pernas", "leve"]));
  expect(screen.queryByText("Guardar no histórico")).toBeNull();
  expect(screen.getByText("Digite o nome do paciente no topo da janela.")).toBeTruthy();
});
