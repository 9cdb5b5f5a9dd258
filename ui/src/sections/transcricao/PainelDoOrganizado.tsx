import { useState } from "react";

import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import { useGravacao, type NotaOrganizada, type RascunhoDoSoap } from "../../contexts/ProvedorDeGravacao";
import { copiarTexto } from "../../kit/clipboard";
import { useAcao } from "../../kit/command_hooks";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import { mensagemNaSecao } from "../../kit/patients_folder_reach";

// The SOAP note the language model organises from the transcript, and its
// way to the chart-note section.
export function PainelDoOrganizado({
  nome,
  texto,
  iaConfigurada,
  aoIrParaProntuario,
}: {
  nome: string;
  texto: string;
  iaConfigurada: boolean | null;
  aoIrParaProntuario: () => void;
}) {
  const g = useGravacao();
  const { organizado, setOrganizado } = g;
  const { executar, estado } = useAcao();
  const confirmarPaciente = useConfirmarPaciente(nome);
  const [organizando, setOrganizando] = useState(false);
  const [erro, setErro] = useState<string | null>(null);
  const semIa = iaConfigurada === false;

  const organizar = async () => {
    const paraQuem = await confirmarPaciente();
    if (paraQuem === null) return;
    setErro(null);
    setOrganizando(true);
    try {
      setOrganizado(
        await invocar<NotaOrganizada>("organizar_transcricao", { texto, nome: paraQuem, retorno: g.retorno }),
      );
    } catch (e) {
      setErro(mensagemNaSecao(e));
    } finally {
      setOrganizando(false);
    }
  };

  // A failure leaves the note and the section as they were.
  const levar = () =>
    void executar("", async () => {
      if (!organizado) return null;
      const rascunho = await invocar<RascunhoDoSoap>("rascunho_do_texto", { texto: organizado.text });
      g.levarAoProntuario(rascunho);
      aoIrParaProntuario();
      return null;
    });

  const copiar = () =>
    void executar("Prontuário copiado — é só colar no seu sistema.", async () => {
      await copiarTexto(organizado?.text ?? "");
    });

  const acoes = (
    <div className="acoes">
      <button
        type="button"
        disabled={texto.trim() === "" || g.gravando || organizando || semIa}
        title={semIa ? "Configure a chave do OpenRouter em Configurações" : undefined}
        onClick={() => void organizar()}
      >
        {organizando ? "Organizando…" : organizado ? "Organizar de novo" : "Organizar em prontuário"}
      </button>
      {organizado && (
        <button type="button" className="secundario" onClick={levar}>
          Levar ao prontuário
        </button>
      )}
    </div>
  );

  return (
    <Painel titulo="Prontuário organizado pela IA" acao={acoes} largo>
      {erro && <p className="avisos">{erro}</p>}
      {semIa && <p className="nota">Para organizar, informe a chave do OpenRouter em Configurações.</p>}
      {organizado ? (
        <>
          <textarea
            className="texto-transcrito texto-estruturado"
            value={organizado.text}
            onChange={(e) => setOrganizado({ ...organizado, text: e.target.value })}
          />
          <div className="acoes">
            <button type="button" className="secundario" onClick={copiar}>
              Copiar
            </button>
          </div>
          <Aviso estado={estado} />
          <p className="nota">
            Rascunho de {organizado.model}. Confira contra a conversa: o modelo pode errar ou completar o que não foi
            dito. “Levar ao prontuário” põe o texto na evolução nova do prontuário do app, separado pelos títulos, e só é
            guardado quando você mandar.
          </p>
        </>
      ) : (
        <>
          <Aviso estado={estado} />
          <p className="nota">
            Manda o texto da transcrição ao modelo de IA escolhido em Configurações, com as suas instruções, e traz de
            volta Subjetivo, Objetivo, Avaliação e Conduta. O texto sai do computador só ao apertar o botão; o áudio,
            nunca.
          </p>
        </>
      )}
    </Painel>
  );
}
