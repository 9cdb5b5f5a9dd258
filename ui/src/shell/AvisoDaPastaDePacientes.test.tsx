import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";

import { invocar } from "../bridge/bridge";
import { instalarJanelaFalsa, removerJanelaFalsa } from "../test_support/fake_window";
import { perguntaAberta, responderPergunta } from "../test_support/question";
import { AvisoDaPastaDePacientes, PASTA_CERTA } from "./AvisoDaPastaDePacientes";

const PASTA = "/media/clinica/Pacientes";
const INICIO = `a pasta de pacientes ${PASTA} não está acessível (`;
const FIM = "): confira se o disco onde ela fica está conectado e se ela não foi renomeada ou movida, ou escolha a pasta certa em Configurações";
const SUMIDA = `${INICIO}arquivo ou pasta inexistente${FIM}`;
const ESVAZIADA =
  `${INICIO}não há nenhuma pasta de paciente nela, mas ela já guardou pacientes; é um disco ou uma pasta de rede que ` +
  `não está conectado, ou as pastas dos pacientes foram levadas para outro lugar?${FIM}. Se esta é mesmo a pasta de ` +
  "pacientes da clínica, como ela está agora (as pastas dos pacientes esvaziadas ou levadas para ela de propósito), " +
  "clique em “Esta é a pasta certa”, no aviso do alto da página: ela passa a ser a pasta da clínica e o banco de " +
  "medidas é refeito com o que ela guarda";

const botoes = () => [...document.querySelectorAll(".pasta-fora-de-alcance .acoes-do-aviso button")].map((b) => b.textContent);

describe("o aviso da pasta de pacientes fora de alcance", () => {
  afterEach(removerJanelaFalsa);

  test("uma pasta que não está lá tem só “Conferir de novo”", async () => {
    instalarJanelaFalsa({
      listar_pacientes: () => {
        throw SUMIDA;
      },
    });
    render(<AvisoDaPastaDePacientes aoVoltar={() => {}} />);
    await act(() => invocar("listar_pacientes").catch(() => {}));
    expect(document.querySelector(".pasta-fora-de-alcance p")?.textContent).toBe(SUMIDA);
    expect(botoes()).toEqual(["Conferir de novo"]);
  });

  test("a pasta que pode ser a certa: pergunta antes, e confirmada refaz o banco com a pasta de Configurações", async () => {
    let confirmada = false;
    const { chamadas } = instalarJanelaFalsa({
      listar_pacientes: () => {
        if (!confirmada) throw ESVAZIADA;
        return [];
      },
      ler_preferencias: () => ({ patientsFolder: PASTA }),
      reconstruir_banco: (args) => {
        confirmada = args.confirmarPasta === PASTA;
        return { path: "/d/medidas.sqlite3", patients: 0, exams: 0, measures: 0, lastExam: null };
      },
    });
    const aoVoltar = vi.fn();
    render(<AvisoDaPastaDePacientes aoVoltar={aoVoltar} />);
    await act(() => invocar("listar_pacientes").catch(() => {}));
    expect(botoes()).toEqual(["Conferir de novo", PASTA_CERTA]);

    // Cancelled: nothing is asked of the program.
    await act(async () => fireEvent.click(screen.getByText(PASTA_CERTA)));
    const pergunta = perguntaAberta();
    expect(pergunta?.titulo).toBe("Esta é a pasta de pacientes da clínica?");
    expect(pergunta?.texto).toBe(`A pasta ${PASTA} passa a ser a pasta de pacientes da clínica, como ela está agora.`);
    expect(pergunta?.botoes).toEqual(["Sim, é a pasta certa", "Cancelar"]);
    await responderPergunta("Cancelar");
    expect(chamadas.some((c) => c.nome === "reconstruir_banco")).toBe(false);

    await act(async () => fireEvent.click(screen.getByText(PASTA_CERTA)));
    await responderPergunta("Sim, é a pasta certa");
    await act(async () => {});
    expect(chamadas.filter((c) => c.nome === "reconstruir_banco").map((c) => c.argumentos)).toEqual([
      { confirmarPasta: PASTA },
    ]);
    expect(document.querySelector(".pasta-fora-de-alcance")).toBeNull();
    expect(aoVoltar).toHaveBeenCalledTimes(1);
  });

  test("uma confirmação recusada por outro motivo diz o porquê sob o aviso", async () => {
    const motivo = "o banco não foi refeito (ficou como estava): a pasta de pacientes mudou enquanto o banco era refeito (sumiu: Ana)";
    instalarJanelaFalsa({
      listar_pacientes: () => {
        throw ESVAZIADA;
      },
      ler_preferencias: () => ({ patientsFolder: PASTA }),
      reconstruir_banco: () => {
        throw motivo;
      },
    });
    render(<AvisoDaPastaDePacientes aoVoltar={() => {}} />);
    await act(() => invocar("listar_pacientes").catch(() => {}));
    await act(async () => fireEvent.click(screen.getByText(PASTA_CERTA)));
    await responderPergunta("Sim, é a pasta certa");
    await act(async () => {});
    expect(document.querySelector(".pasta-fora-de-alcance .erro-da-confirmacao")?.textContent).toBe(motivo);
    expect(document.querySelector(".pasta-fora-de-alcance p")?.textContent).toBe(ESVAZIADA);
  });
});
