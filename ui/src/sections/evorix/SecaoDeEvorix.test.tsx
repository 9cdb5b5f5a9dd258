import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, test } from "vitest";

import { adiada, instalarJanelaFalsa } from "../../test_support/fake_window";
import { fixarHoje, perguntaAberta, responderPergunta } from "../../test_support/question";
import { SecaoDeEvorix } from "./SecaoDeEvorix";
import type { History } from "./types";

const PERGUNTAS = Array.from({ length: 15 }, (_, i) => ({
  key: `q${i + 1}`,
  question: `Pergunta número ${i + 1}?`,
  anchors: "0 = nada; 10 = muito",
}));

// The program's scoring: the total only with fifteen valid answers.
function avaliar({ respostas }: Record<string, unknown>) {
  const scores = (respostas as { scores: (number | null)[] }).scores;
  const respondidas = scores.filter((s) => s !== null).length;
  const missing = Array.from({ length: 15 }, (_, i) => i + 1).filter((n) => scores[n - 1] == null);
  return {
    total: respondidas === 15 ? scores.reduce<number>((a, s) => a + (s ?? 0), 0) : null,
    answered: respondidas,
    missing,
    notes: [],
  };
}

const evorix = (measuredAt: string, total: number | null, respostas: string[] = []) => ({
  id: `evorix-${measuredAt}`,
  kind: "evorix",
  measuredAt,
  metrics: total === null ? [] : [{ key: "evorix_total", label: "Evorix", value: total, unit: "" }],
  details: respostas.map((value, i) => ({ label: `p${i}`, value })),
});

function abrir(historia: History, extra: Record<string, (a: Record<string, unknown>) => unknown> = {}) {
  return instalarJanelaFalsa({
    perguntas_evorix: () => [PERGUNTAS, "Gradue de 0 a 10.", "Citação (2020)."],
    avaliar_evorix: avaliar,
    ler_historico: () => historia,
    evolucao: () => [],
    ...extra,
  });
}

// Plain selectors: role queries are slow over fifteen choices.
const escolhas = () => [...document.querySelectorAll("select")];
const total = () => document.querySelector(".linha-laudo")?.textContent ?? null;
const botoes = () => [...document.querySelectorAll(".painel-cabecalho button")].map((b) => b.textContent);

async function responderTodas(notas: number[]) {
  await waitFor(() => expect(escolhas()).toHaveLength(15));
  notas.forEach((n, i) => fireEvent.change(escolhas()[i], { target: { value: String(n) } }));
}

describe("questionário Evorix", () => {
  test("antes das perguntas: 0 de 0 e as quinze faltando", async () => {
    const perguntas = adiada();
    abrir({ records: [] }, { perguntas_evorix: () => perguntas.promessa });
    render(<SecaoDeEvorix nome="Ana" />);
    await waitFor(() =>
      expect(total()).toBe(
        "Total0 de 0 respondidasFaltam as perguntas 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15. O total só fecha com as quinze.",
      ),
    );
    await act(async () => perguntas.resolver([PERGUNTAS, "", ""]));
  });

  test("14 respostas não fecham; a 15ª mostra o total, a mudança e as ações", async () => {
    abrir({ records: [evorix("2026-03-01T09:00:00", 50)] });
    render(<SecaoDeEvorix nome="Ana" />);
    await responderTodas(Array(14).fill(3));
    await waitFor(() => expect(total()).toContain("14 de 15 respondidas"));
    expect(total()).toContain("Faltam as perguntas 15. O total só fecha com as quinze.");
    expect(botoes()).toEqual([]);

    fireEvent.change(escolhas()[14], { target: { value: "5" } });
    await waitFor(() => expect(total()).toBe("Total47 de 150Queda de 3 pontos desde 01/03/2026 (era 50)."));
    expect(botoes()).toEqual(["Limpar", "Guardar no histórico"]);

    fireEvent.change(escolhas()[14], { target: { value: "8" } });
    await waitFor(() => expect(total()).toBe("Total50 de 150Igual ao de 01/03/2026: 50 de 150."));
    fireEvent.change(escolhas()[14], { target: { value: "10" } });
    await waitFor(() => expect(total()).toContain("Aumento de 2 pontos desde 01/03/2026 (era 50)."));

    fireEvent.change(escolhas()[3], { target: { value: "" } });
    await waitFor(() => expect(total()).toContain("Faltam as perguntas 4."));
  });

  test("guardar manda o dia às 09:00 e limpa; falha mostra o texto e mantém as respostas", async () => {
    const guardados: Record<string, unknown>[] = [];
    let falhar = true;
    abrir(
      { records: [] },
      {
        guardar_evorix: (a) => {
          if (falhar) throw "informe a pasta de pacientes em Configurações e o nome do paciente";
          guardados.push(a);
          return { records: [] };
        },
      },
    );
    render(<SecaoDeEvorix nome="Ana" />);
    await responderTodas(Array(15).fill(2));
    await waitFor(() => expect(total()).toBe("Total30 de 150Primeira aplicação: é a partir dela que as próximas se comparam."));
    fireEvent.change(screen.getByLabelText("Data"), { target: { value: "2026-02-20" } });

    fireEvent.click(screen.getByText("Guardar no histórico"));
    await screen.findByText("informe a pasta de pacientes em Configurações e o nome do paciente");
    expect(escolhas().map((e) => e.value)).toEqual(Array(15).fill("2"));

    falhar = false;
    fireEvent.click(screen.getByText("Guardar no histórico"));
    await waitFor(() => expect(guardados).toHaveLength(1));
    expect(guardados[0]).toEqual({ nome: "Ana", respostas: { scores: Array(15).fill(2) }, data: "2026-02-20T09:00:00" });
    await waitFor(() => expect(escolhas().every((e) => e.value === "")).toBe(true));
    expect(document.querySelector(".avisos")).toBeNull();
    expect(document.querySelector(".painel .nota")?.textContent).toBe("Gradue de 0 a 10.");
  });

  test("um dia depois de hoje pergunta antes de guardar; Cancelar não guarda e as respostas ficam", async () => {
    fixarHoje("2026-12-18");
    const guardados: Record<string, unknown>[] = [];
    abrir({ records: [] }, { guardar_evorix: (a) => (guardados.push(a), { records: [] }) });
    render(<SecaoDeEvorix nome="Ana" />);
    await responderTodas(Array(15).fill(2));
    await waitFor(() => expect(botoes()).toEqual(["Limpar", "Guardar no histórico"]));
    fireEvent.change(screen.getByLabelText("Data"), { target: { value: "2027-12-18" } });
    await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
    expect(perguntaAberta()).toEqual({
      titulo: "Guardar com data depois de hoje?",
      texto: "O questionário Evorix está com a data de 18/12/2027, depois de hoje (18/12/2026).",
      nota:
        "Guardado com essa data, o registro conta como a consulta mais recente: nos Retornos, no Laudo da consulta e " +
        "nas comparações. Se a data está errada, cancele e corrija o campo “Data”.",
      botoes: ["Guardar com 18/12/2027", "Cancelar"],
    });
    await responderPergunta("Cancelar");
    expect([perguntaAberta(), guardados]).toEqual([null, []]);
    expect(escolhas().map((e) => e.value)).toEqual(Array(15).fill("2"));

    await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
    await responderPergunta("Guardar com 18/12/2027");
    expect(guardados.map((g) => g.data)).toEqual(["2027-12-18T09:00:00"]);
    // Today itself is stored without a question.
    await responderTodas(Array(15).fill(1));
    fireEvent.change(screen.getByLabelText("Data"), { target: { value: "2026-12-18" } });
    await waitFor(() => expect(botoes()).toEqual(["Limpar", "Guardar no histórico"]));
    await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
    expect([perguntaAberta(), guardados.map((g) => g.data)]).toEqual([null, ["2027-12-18T09:00:00", "2026-12-18T09:00:00"]]);
  });

  test("trocar de paciente apaga as respostas, outra grafia não; nome em branco pede o nome", async () => {
    abrir({ records: [] });
    const { rerender } = render(<SecaoDeEvorix nome="Ana" />);
    await responderTodas(Array(15).fill(1));
    await waitFor(() => expect(botoes()).toHaveLength(2));
    rerender(<SecaoDeEvorix nome="Aná " />);
    expect(escolhas().every((e) => e.value === "1")).toBe(true);
    rerender(<SecaoDeEvorix nome="  " />);
    await waitFor(() => expect(escolhas().every((e) => e.value === "")).toBe(true));
    expect(screen.getByText("Digite o nome do paciente no topo da janela.").className).toBe("pendente");
    await responderTodas(Array(15).fill(1));
    await waitFor(() => expect(total()).toContain("15 de 150"));
    expect(botoes()).toEqual([]);
  });

  test("aplicações anteriores e o gráfico só a partir de dois totais", async () => {
    const serie = (n: number) => ({
      key: "evorix_total",
      label: "Evorix (0 a 150)",
      unit: "",
      points: Array.from({ length: n }, (_, i) => ({ at: `2026-0${i + 1}-01T09:00:00`, value: 40 + i })),
    });
    let pontos = 1;
    abrir(
      { records: [evorix("2026-01-01T09:00:00", 40, ["1", "2", "3"]), evorix("2026-02-01T09:00:00", null, ["4"])] },
      { evolucao: () => [serie(pontos)] },
    );
    const { unmount } = render(<SecaoDeEvorix nome="Ana" />);
    await screen.findByText("Aplicações anteriores");
    const linhas = [...document.querySelectorAll(".painel.largo:last-child tbody tr")].map((tr) =>
      [...tr.children].map((c) => c.textContent),
    );
    expect(linhas).toEqual([
      ["01/02/2026", "— de 150", "4"],
      ["01/01/2026", "40 de 150", "1 · 2 · 3"],
    ]);
    expect(screen.queryByText("Evolução do Evorix")).toBeNull();
    // The latest application has no total: the first-application note.
    await responderTodas(Array(15).fill(0));
    await waitFor(() => expect(total()).toContain("Primeira aplicação"));
    unmount();

    pontos = 2;
    render(<SecaoDeEvorix nome="Ana" />);
    await screen.findByText("Evolução do Evorix");
    expect(screen.getByRole("img").getAttribute("aria-label")).toBe("Evolução de Evorix (0 a 150)");
  });
});
