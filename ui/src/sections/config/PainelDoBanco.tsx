import { useEffect, useState } from "react";

import { invocar, mensagemDoErro } from "../../bridge/bridge";
import { useAcao, useComando } from "../../kit/command_hooks";
import { hojeLocal } from "../../kit/dates";
import { mostrarNaPasta } from "../../kit/opener";
import { Aviso } from "../../widgets/Aviso";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import { arquivoDaExportacao, formatarMomento, primeiroDiaDoMes, textoDaReconstrucao } from "./settings_texts";
import type { EstadoDoBanco, TotaisDoPeriodo } from "./types";
import { abrirDialogoDePasta } from "../../kit/dialog";
import { contar } from "../../kit/numbers";

// The measures index: what it holds, its lag behind the patient folders,
// the export of every measure and the rebuild from the folders.
export function PainelDoBanco() {
  const [estado, setEstado] = useState<EstadoDoBanco | null>(null);
  const [atraso, setAtraso] = useState<string | null>(null);
  const acao = useAcao();

  useEffect(() => {
    let vivo = true;
    // A failure of either call is what the lag paragraph shows.
    invocar<EstadoDoBanco>("estado_do_banco")
      .then((e) => {
        if (vivo) setEstado(e);
        return invocar<string | null>("erro_do_banco");
      })
      .then(
        (texto) => {
          if (vivo) setAtraso(texto);
        },
        (e: unknown) => {
          if (vivo) setAtraso(mensagemDoErro(e));
        },
      );
    return () => {
      vivo = false;
    };
  }, []);

  const exportar = () =>
    acao.executar("", async () => {
      const pasta = await abrirDialogoDePasta("Onde salvar a planilha de medidas");
      if (pasta === null) return null;
      const resposta = await invocar<string>("exportar_medidas", { destino: pasta });
      const arquivo = arquivoDaExportacao(resposta);
      if (arquivo) mostrarNaPasta(arquivo).catch(() => {});
      return resposta;
    });

  const refazer = () =>
    acao.executar("", async () => {
      const novo = await invocar<EstadoDoBanco>("reconstruir_banco");
      setEstado(novo);
      setAtraso(null);
      return textoDaReconstrucao(novo.exams, novo.patients);
    });

  return (
    <Painel
      titulo="Banco de medidas"
      acao={
        <span className="acoes-do-painel">
          <button type="button" className="secundario" onClick={() => void exportar()}>
            Exportar todas as medidas…
          </button>
          <button type="button" className="secundario" onClick={() => void refazer()}>
            Refazer a partir das pastas
          </button>
        </span>
      }
    >
      <Aviso estado={acao.estado} />
      {atraso && (
        <p className="avisos">
          O banco ficou para trás: {atraso}. Nada se perdeu — cada exame está no arquivo do paciente. Refaça o banco a
          partir das pastas.
        </p>
      )}
      <p className="nota">
        Guarda todas as medidas de todos os pacientes, para procurar e somar de uma vez. O que manda continua sendo o{" "}
        <code>historico-quorlane.json</code> da pasta de cada paciente: o banco é refeito a partir dele quando preciso.
      </p>
      {estado && (
        <>
          <LinhaDoLaudo rotulo="Pacientes" valor={estado.patients} />
          <LinhaDoLaudo rotulo="Exames" valor={estado.exams} />
          <LinhaDoLaudo rotulo="Medidas" valor={estado.measures} />
          {estado.lastExam !== null && (
            <LinhaDoLaudo rotulo="Exame mais recente" valor={formatarMomento(estado.lastExam)} />
          )}
          <p className="nota caminho-do-banco">{estado.path}</p>
        </>
      )}
      <BlocoDoPeriodo />
    </Painel>
  );
}

function BlocoDoPeriodo() {
  const [de, setDe] = useState(() => primeiroDiaDoMes(hojeLocal()));
  const [ate, setAte] = useState(() => hojeLocal());
  const resumo = useComando<TotaisDoPeriodo>("resumo_do_periodo", { de, ate });
  const totais = resumo.dados;
  return (
    <div className="periodo">
      <div className="escolha-datas">
        <label className="campo">
          <span>De</span>
          <input type="date" value={de} onChange={(e) => setDe(e.target.value)} />
        </label>
        <label className="campo">
          <span>Até</span>
          <input type="date" value={ate} onChange={(e) => setAte(e.target.value)} />
        </label>
      </div>
      {resumo.erro && <p className="avisos">{resumo.erro}</p>}
      {totais && (
        <div className="totais-do-periodo">
          <LinhaDoLaudo
            rotulo="No período"
            valor={contar(totais.exams, "exame", "exames")}
            nota={contar(totais.patients, "paciente atendido", "pacientes atendidos")}
          />
          {totais.byKind.map(([tipo, n]) => (
            <LinhaDoLaudo key={tipo} rotulo={tipo} valor={n} />
          ))}
          {totais.byKind.length === 0 && <p className="pendente">Nenhum exame neste período.</p>}
        </div>
      )}
    </div>
  );
}
