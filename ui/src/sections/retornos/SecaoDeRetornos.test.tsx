import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test } from "vitest";

import type { ReportHeader } from "../../bridge/types";
import { adiada, instalarJanelaFalsa } from "../../test_support/fake_window";
import { SecaoDeRetornos } from "./SecaoDeRetornos";
import type { LinhaDeRetorno } from "./types";

const CABECALHO: ReportHeader = {
  clinician: "Dra. Ana",
  credential: "",
  clinic: "Clínica",
  address: "",
  contact: "",
  logoPath: null,
};

const linha = (name: string, resto: Partial<LinhaDeRetorno> = {}): LinhaDeRetorno => ({
  name,
  phone: null,
  contactNote: null,
  whatsapp: null,
  tel: null,
  lastVisit: "2025-06-02",
  dueOn: "2025-12-02",
  note: "atrasado há 3 meses",
  ...resto,
});

const EXPLICACAO = /^Entram os pacientes com retorno atrasado/;
const texto = (css: string) => document.querySelector(css)?.textContent ?? null;
const celulas = () =>
  [...document.querySelectorAll("article.laudo tbody tr")].map((tr) =>
    [...tr.querySelectorAll("td")].map((td) => td.textContent),
  );

test("antes da resposta, só a explicação; sem ninguém, a frase do vazio e nada mais", async () => {
  const resposta = adiada();
  instalarJanelaFalsa({ quem_chamar: () => resposta.promessa });
  render(<SecaoDeRetornos cabecalho={CABECALHO} />);
  await act(async () => {});
  expect(screen.getByText(EXPLICACAO).className).toBe("nota");
  expect(document.querySelector(".pendente, .laudo, .painel-cabecalho .acoes")).toBeNull();

  await act(async () => resposta.resolver({ rows: [], overdue: 0, dueSoon: 0 }));
  expect(texto(".pendente")).toBe("Ninguém para chamar hoje.");
  expect(document.querySelector(".laudo, .painel-cabecalho .acoes")).toBeNull();
});

test("uma recusa aparece acima da explicação, sem folha nem a frase do vazio", async () => {
  instalarJanelaFalsa({
    quem_chamar: () => {
      throw "informe a pasta de pacientes em Configurações";
    },
  });
  render(<SecaoDeRetornos cabecalho={CABECALHO} />);
  await act(async () => {});
  expect([...document.querySelectorAll(".painel > p")].map((p) => p.className)).toEqual(["avisos", "nota"]);
  expect(texto(".avisos")).toBe("informe a pasta de pacientes em Configurações");
  expect(document.querySelector(".pendente, .laudo")).toBeNull();
});

test("a folha: contagem, ordem do programa, telefone, recado e botões", async () => {
  const { chamadas } = instalarJanelaFalsa({
    quem_chamar: () => ({
      rows: [
        linha("Bruna", {
          phone: "(11) 98888-7777",
          contactNote: "só à tarde",
          whatsapp: "https://wa.me/5511988887777",
          tel: "tel:+5511988887777",
        }),
        linha("Ana", { phone: "(11) 3333-4444", tel: "tel:+551133334444", lastVisit: null }),
        linha("Carla", { contactNote: "falar com a filha", note: "vence hoje", dueOn: "2026-03-10" }),
      ],
      overdue: 1,
    }),
    "plugin:opener|open_url": () => null,
  });
  render(<SecaoDeRetornos cabecalho={CABECALHO} />);
  await act(async () => {});
  expect(texto(".painel-cabecalho .acoes .nota")).toBe("1 atrasado · 0 vencendo");
  expect(texto("article.laudo h1")).toBe("Retornos a chamar");
  expect(texto("article.laudo .cabecalho-laudo strong")).toBe("Clínica");
  expect(texto("article.laudo header > .nota")).toMatch(/^\d\d\/\d\d\/\d{4} · 3 pacientes$/);
  expect(celulas()).toEqual([
    ["Bruna", "(11) 98888-7777 · só à tardeWhatsAppLigar", "02/06/2025", "02/12/2025", "atrasado há 3 meses"],
    ["Ana", "(11) 3333-4444Ligar", "—", "02/12/2025", "atrasado há 3 meses"],
    ["Carla", "— · falar com a filha", "02/06/2025", "10/03/2026", "vence hoje"],
  ]);
  expect([...document.querySelectorAll(".do-laudo.acoes-do-contato")]).toHaveLength(2);

  fireEvent.click(screen.getByText("WhatsApp"));
  fireEvent.click(screen.getAllByText("Ligar")[1]);
  await act(async () => {});
  expect(chamadas.filter((c) => c.nome === "plugin:opener|open_url").map((c) => c.argumentos)).toEqual([
    { url: "https://wa.me/5511988887777" },
    { url: "tel:+551133334444" },
  ]);
  expect(chamadas.filter((c) => c.nome === "quem_chamar")).toHaveLength(1);
});

test.each([
  [3, 2, "3 atrasados · 2 vencendo", "paciente"],
  [0, 1, "0 atrasados · 1 vencendo", "paciente"],
])("contagem %i e %i", async (overdue, dueSoon, contagem, sufixo) => {
  instalarJanelaFalsa({ quem_chamar: () => ({ rows: [linha("Ana")], overdue, dueSoon }) });
  render(<SecaoDeRetornos cabecalho={CABECALHO} />);
  await act(async () => {});
  expect(texto(".painel-cabecalho .acoes .nota")).toBe(contagem);
  expect(texto("article.laudo header > .nota")?.endsWith(`1 ${sufixo}`)).toBe(true);
});
